#include "MillewinPatientCommands.h"

#include "ArchiveDb.h"
#include "ArcnewWindow.h"
#include "FailureReport.h"
#include "MillewinCommands.h"
#include "MillewinImport.h"
#include "MillewindbWindow.h"
#include "Prompter.h"
#include "Readings.h"
#include "Session.h"
#include "Settings.h"

#include <QAction>
#include <QSet>
#include <QSqlDatabase>

namespace {

const QString kReadFailure = QStringLiteral("collegamento a database esterno non riuscito");

QList<ArcnewProblem> problemRows(const QList<MillewinImport::PatientProblem> &rows)
{
    QList<ArcnewProblem> out;
    for (const MillewinImport::PatientProblem &p : rows)
        out.append({p.nome_pbl, p.data_open, p.data_upd, p.pb_code});
    return out;
}

void readFailure(Session &s, Prompter &prompter, const QString &error)
{
    FailureReport::show(
        prompter, &s.log(), QStringLiteral("arcnew:millewin"),
        {kReadFailure + QStringLiteral("\r\n") + error, QString(), PromptButtons::Ok, PromptIcon::Critical});
}

} // namespace

MillewinPatientCommands::MillewinPatientCommands(Session &session, Prompter &prompter, ArcnewWindow &window)
    : QObject(&window), m_session(session), m_prompter(prompter), m_window(window)
{
    const MillewinState &mw = session.millewin;
    // Without this account's password the commands stay at hand to say so.
    window.setMillewinAvailable(mw.mw_attivo || mw.passwordMissing, mw.mw_login_ok);
    connect(window.millewinCommand(QStringLiteral("millewin")), &QAction::triggered, this,
            &MillewinPatientCommands::importa_mw);
    window.millewinCommand(QStringLiteral("millewin"))->setShortcut(Qt::Key_F7);
    connect(window.millewinCommand(QStringLiteral("collega_paziente_mw")), &QAction::triggered, this,
            &MillewinPatientCommands::collega);
    connect(window.millewinCommand(QStringLiteral("rimuovi_collegamento_mw")), &QAction::triggered, this,
            &MillewinPatientCommands::rimuovi);
}

void MillewinPatientCommands::importa_mw()
{
    Session &s = m_session;
    MillewinState &mw = s.millewin;
    if (!MillewinCommands::ensureLogin(s, m_prompter, &m_window))
        return;
    m_window.setMillewinAvailable(mw.mw_attivo, mw.mw_login_ok);
    // A link that dropped since the last command is made again before the window opens.
    QString error;
    if (!mw.connection->ensureOpen(&error)) {
        readFailure(s, m_prompter, error);
        return;
    }
    MillewindbWindow window(*mw.connection, m_prompter,
                            s.settings().value(QStringLiteral("Config"), QStringLiteral("millemode")),
                            s.inrNtCode, &m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    const std::optional<MillewinLink> link = window.run();
    if (!link)
        return;
    mw.link = *link;
    m_window.setMillewinLink({true, link->mille_codice, link->mille_userid, link->mille_pb_code});
    ArcnewPerson p;
    p.surname = link->surname;
    p.name = link->firstName;
    p.sex = link->sex == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("F");
    p.birth = link->birthDate.isValid() ? link->birthDate.toString(QStringLiteral("dd-MM-yyyy")) : QString();
    p.address = link->address;
    p.email = link->email;
    p.postCode = link->postCode;
    p.town = link->town;
    p.province = link->province;
    p.telephone = link->telephone;
    p.taxCode = link->fiscalCode;
    p.indication = link->problemName;
    p.activate = true;
    m_window.fillPerson(p);
    const std::optional<QList<MillewinImport::PatientProblem>> problems = MillewinImport::patientProblems(
        *mw.connection, link->mille_codice, MillewinImport::ProblemSet::OpenNamed, &error);
    if (!problems) {
        readFailure(m_session, m_prompter, error);
        return;
    }
    s.log().write(QStringLiteral(">[arcnew:importa_mw] query 1 eseguita"));
    m_window.setProblems(problemRows(*problems));
}

void MillewinPatientCommands::collega()
{
    Session &s = m_session;
    MillewinState &mw = s.millewin;
    if (MillewinCommands::refuseWithoutPassword(s, m_prompter) || !mw.mw_attivo)
        return;
    const PatientForm f = m_window.form();
    const QDate birth = QDate::fromString(f.nascita.trimmed(), QStringLiteral("dd-MM-yyyy"));
    if (!birth.isValid()) {
        m_prompter.inform(QStringLiteral("data di nascita non valida. Ricerca non avviata"));
        return;
    }
    // The link shows the patient's Millewin problems: only to a Millewin user.
    if (!MillewinCommands::ensureLogin(s, m_prompter, &m_window))
        return;
    m_window.setMillewinAvailable(mw.mw_attivo, mw.mw_login_ok);
    QString error;
    const std::optional<QList<MillewinImport::LinkCandidate>> found = MillewinImport::linkCandidates(
        *mw.connection, f.cognome, f.nome, birth,
        f.sesso == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("F"), &error);
    if (!found) {
        readFailure(m_session, m_prompter, error);
        return;
    }
    if (found->isEmpty()) {
        m_prompter.inform(QStringLiteral("paziente non trovato"));
        return;
    }
    const std::optional<MillewinImport::LinkCandidate> chosen =
        MillewinImport::chooseCandidate(*found, m_prompter);
    if (!chosen)
        return;
    ArcnewLink link{false, chosen->codice, chosen->userid, QString()};
    m_window.setMillewinLink(link);
    const std::optional<QList<MillewinImport::PatientProblem>> problems = MillewinImport::patientProblems(
        *mw.connection, chosen->codice, MillewinImport::ProblemSet::All, &error);
    if (problems) {
        m_window.setProblems(problemRows(*problems));
        if (!problems->isEmpty())
            m_window.chooseProblem(0);
    }
    const bool uniform = m_prompter.confirm(QStringLiteral("uniformare anche dati anagrafici"));
    link = m_window.millewinLink();
    link.milleImport = true;
    m_window.setMillewinLink(link);
    if (!uniform)
        return;
    MillewinLink address;
    address.mille_codice = chosen->codice;
    bool hasAddress = false;
    if (!MillewinImport::fetchAddress(*mw.connection, address, &error, &hasAddress)) {
        readFailure(m_session, m_prompter, error);
        return;
    }
    if (!hasAddress) {
        // Millewin has nothing to give: what the record holds stays.
        m_prompter.inform(QStringLiteral("Millewin non ha indirizzo, telefono ed e-mail di questo paziente: "
                                         "i dati della scheda restano invariati"));
        return;
    }
    ArcnewPerson p;
    // The row is there: its fields overwrite the record's, a null one as empty text, the
    // post code too.
    auto text = [](const QString &v) { return v.isNull() ? QStringLiteral("") : v; };
    p.address = text(address.address);
    p.email = text(address.email);
    p.postCode = text(address.postCode);
    p.emptyPostCodeToo = true;
    p.town = text(address.town);
    p.province = text(address.province);
    p.telephone = text(address.telephone);
    m_window.fillPerson(p);
}

void MillewinPatientCommands::rimuovi()
{
    m_window.removeMillewinLink();
    m_session.millewin.link.mille_import = false;
}

void MillewinPatientCommands::showLinkedProblems()
{
    Session &s = m_session;
    MillewinState &mw = s.millewin;
    const ArcnewLink &link = m_window.millewinLink();
    if (!mw.mw_attivo || !link.milleImport || !mw.mw_login_ok)
        return;
    QString error;
    const std::optional<QList<MillewinImport::PatientProblem>> problems = MillewinImport::patientProblems(
        *mw.connection, link.codice, MillewinImport::ProblemSet::Named, &error);
    if (problems)
        m_window.setProblems(problemRows(*problems));
    else
        readFailure(m_session, m_prompter, error);
}

void MillewinPatientCommands::offerReadings(Session &s, Prompter &prompter, const ArcnewResult &saved)
{
    MillewinLink &link = s.millewin.link;
    // Only the results of the import that made this record.
    if (!saved.saved || !saved.record.milleImport || !link.mille_import || link.results.isEmpty() ||
        saved.record.milleCodice != link.mille_codice || !s.archive()) {
        link.results.clear();
        return;
    }
    const QList<FetchedResult> results = link.results;
    link.results.clear();
    QSqlDatabase db = s.archive()->db();
    QString error;
    // Only dates the archive has no reading on: a second import, or the results Velk
    // itself wrote into Millewin, come back as nothing.
    const QList<Reading> archived = Readings::forPatient(db, saved.id, std::nullopt, &error);
    if (!error.isEmpty()) {
        FailureReport::show(prompter, &s.log(), QStringLiteral("arcnew:importa_rilievi"),
                            {QStringLiteral("I rilievi di Millewin non sono stati importati:\r\n") + error,
                             QString(), PromptButtons::Ok, PromptIcon::Critical});
        return;
    }
    QSet<QDate> dates;
    for (const Reading &r : archived)
        dates.insert(r.data);
    const MillewinImport::Offer offer = MillewinImport::offer(results, dates);
    if (offer.readings.isEmpty()) {
        if (offer.skipped > 0)
            prompter.inform(MillewinImport::nothingNewMessage(offer.skipped));
        return;
    }
    if (!prompter.confirm(MillewinImport::readingsQuestion(int(offer.readings.size()), offer.skipped)))
        return;
    const QList<MillewinImport::ImportedReading> &readings = offer.readings;
    bool ok = db.transaction();
    for (const MillewinImport::ImportedReading &r : readings) {
        if (!ok)
            break;
        ok = Readings::insert(db, saved.id, {r.date, r.inr, 0, 0}, &error);
    }
    if (ok && db.commit()) {
        s.log().write(QStringLiteral(">[arcnew:importa_rilievi]rilievi importati da Millewin: ") +
                      QString::number(readings.size()) + QStringLiteral(", già in archivio: ") +
                      QString::number(offer.skipped));
        return;
    }
    db.rollback();
    FailureReport::show(prompter, &s.log(), QStringLiteral("arcnew:importa_rilievi"),
                        {QStringLiteral("I rilievi di Millewin non sono stati importati:\r\n") + error,
                         QString(), PromptButtons::Ok, PromptIcon::Critical});
}
