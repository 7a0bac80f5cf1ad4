#include "PatientWorkflow.h"

#include <algorithm>

#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "ArchiveFailure.h"
#include "Coverage.h"
#include "CoverageBar.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DoseRounding.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PatientList.h"
#include "PatientListModel.h"
#include "PatientLoader.h"
#include "Prompter.h"
#include "ReportWorkflow.h"
#include "RichText.h"
#include "RichTextEdit.h"
#include "Session.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

PatientWorkflow::PatientWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                                 ReportWorkflow &report, std::function<void()> focusNext, QObject *parent)
    : QObject(parent), m_session(session), m_prompter(prompter), m_cues(cues), m_ui(ui), m_report(report),
      m_focusNext(std::move(focusNext))
{
    connect(m_ui.search, &QLineEdit::textChanged, this, &PatientWorkflow::searchChanged);
    connect(m_ui.loadFirst, &QPushButton::clicked, this, [this] { loadFirstRow(false); });
    connect(m_ui.listMode[0], &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            listActivePatients();
    });
    connect(m_ui.listMode[1], &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            listAllPatients();
    });
    connect(m_ui.list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && offerUnsavedReport())
            loadRow(index.row(), true);
    });
    connect(m_ui.drug[0], &QRadioButton::clicked, this, [this] { setFreeDrug(false); });
    connect(m_ui.drug[1], &QRadioButton::clicked, this, [this] { setFreeDrug(true); });
    connect(m_ui.targetArrow[0], &QPushButton::clicked, this, [this] { stepTarget(false); });
    connect(m_ui.targetArrow[1], &QPushButton::clicked, this, [this] { stepTarget(true); });
    // Typing in the target box (the arrows and the check on leaving it report their own
    // changes; loading a patient and the reset write it without changing the target).
    connect(m_ui.target, &QLineEdit::textEdited, this, [this] { targetChanged(); });
    connect(m_ui.tool(7), &QToolButton::clicked, this, [this] {
        if (offerUnsavedReport())
            azzera_modulo();
    });

    for (NumericLineEdit *box : m_ui.inputs) {
        box->setCues(&m_cues);
        box->installEventFilter(this);
    }
    m_ui.target->setCues(&m_cues);
    for (QObject *o : {static_cast<QObject *>(m_ui.search), static_cast<QObject *>(m_ui.name),
                       static_cast<QObject *>(m_ui.target), static_cast<QObject *>(m_ui.list),
                       static_cast<QObject *>(m_ui.list->viewport()),
                       static_cast<QObject *>(m_ui.listMode[0]), static_cast<QObject *>(m_ui.listMode[1])})
        o->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// The patient list

void PatientWorkflow::lista_clienti(const QList<PatientListRow> &rows)
{
    m_activeListStamp.clear(); // whatever it shows now, it is made afresh next time
    m_ui.listModel->setRows(rows);
}

int PatientWorkflow::listCount() const
{
    return m_ui.listModel->rowCount();
}

void PatientWorkflow::listActivePatients()
{
    // The list is made again at every return from another window: when nothing has been
    // written to the archive since it was made, it would be the same rows (tens of
    // thousands in a group practice, a tenth of a second to read).
    ArchiveDb *archive = m_session.archive();
    const QString stamp = archive ? archive->database().changeStamp() : QString();
    if (!stamp.isEmpty() && stamp == m_activeListStamp && !m_listFailing)
        return;
    QString error;
    showList(archive ? PatientList(*archive).active(&error) : QList<PatientListRow>(), error);
    if (error.isEmpty())
        m_activeListStamp = stamp;
}

void PatientWorkflow::listAllPatients()
{
    QString error;
    showList(m_session.archive() ? PatientList(*m_session.archive()).all(&error) : QList<PatientListRow>(),
             error);
}

void PatientWorkflow::showList(const QList<PatientListRow> &rows, const QString &error)
{
    lista_clienti(rows);
    if (error.isEmpty()) {
        if (m_listFailing)
            m_ui.hint->clear(); // the archive reads again
        m_listFailing = false;
        return;
    }
    // An empty list that is really a read error must not pass for "no patients". Said
    // once in a box (the search fails again at every letter typed), always in the hint
    // line, the log and on standard error.
    m_ui.hint->setText(
        QStringLiteral("Elenco dei pazienti non disponibile: errore di lettura dell'archivio"));
    const QString where = QStringLiteral("start:lista_clienti");
    if (m_listFailing) {
        FailureReport::trace(&m_session.log(), where,
                             QStringLiteral("lettura dell'elenco dei pazienti non riuscita: ") + error);
        return;
    }
    m_listFailing = true;
    ArchiveFailure::report(m_session, m_prompter, where, QStringLiteral("l'elenco dei pazienti"), error,
                           QStringLiteral("L'elenco resta vuoto finché l'archivio non si legge di nuovo."));
}

void PatientWorkflow::refuseLoading(const QString &name, const QString &error)
{
    // Nothing of a patient whose data cannot be read stays in the window: no dose, INR or
    // date from nothing, so no calculation can start from an empty history.
    azzera_modulo();
    ArchiveFailure::report(m_session, m_prompter, QStringLiteral("carica_cliente"),
                           QStringLiteral("i dati e i rilievi di ") + name, error,
                           QStringLiteral("Il paziente non è stato caricato."));
}

void PatientWorkflow::refreshList()
{
    if (m_ui.search->text().isEmpty())
        listActivePatients();
    else
        searchChanged(m_ui.search->text());
}

void PatientWorkflow::searchChanged(const QString &text)
{
    // Leading spaces go and letters are capitals, also for pasted text.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    const QString clean = text.mid(lead).toUpper();
    if (clean != text) {
        const int cursor = int(qMax<qsizetype>(0, m_ui.search->cursorPosition() - lead));
        m_ui.search->setText(clean); // comes back here with the clean text
        m_ui.search->setCursorPosition(cursor);
        return;
    }
    if (clean.isEmpty() || !m_session.archive()) {
        lista_clienti({});
        return;
    }
    QString error;
    showList(PatientList(*m_session.archive()).startingWith(clean, &error), error);
}

void PatientWorkflow::loadFirstRow(bool needsText)
{
    if (listCount() == 0 || (needsText && m_ui.search->text().trimmed().isEmpty()))
        return;
    if (offerUnsavedReport())
        loadRow(0, false);
}

void PatientWorkflow::loadRow(int row, bool editInactive)
{
    if (row < 0 || row >= listCount() || !m_session.archive())
        return;
    const PatientListRow listed = m_ui.listModel->row(row);
    QString error;
    const std::optional<LoadedPatient> patient = PatientLoader(*m_session.archive()).load(listed.id, &error);
    if (!patient) {
        if (!error.isEmpty())
            refuseLoading(listed.completo, error);
        return;
    }
    if (!carica_cliente(*patient))
        return;
    // An inactive patient is opened at once in the patient window, to be taken back in care.
    if (editInactive && !patient->active)
        Q_EMIT patientWindowRequested(patient->id);
}

bool PatientWorkflow::loadPatient(const QString &id)
{
    if (!m_session.archive())
        return false;
    QString error;
    const std::optional<LoadedPatient> patient = PatientLoader(*m_session.archive()).load(id, &error);
    if (!patient) {
        if (!error.isEmpty())
            refuseLoading(id, error);
        return false;
    }
    return carica_cliente(*patient);
}

bool PatientWorkflow::loadMillewinPatient(const QString &code)
{
    QString error;
    const std::optional<QString> id = PatientList(*m_session.archive()).idForMillewinCode(code, &error);
    if (!error.isEmpty()) {
        // Not "not yet in the archive": the archive could not be read.
        ArchiveFailure::report(m_session, m_prompter, QStringLiteral("start: frm_activate"),
                               QStringLiteral("il paziente indicato da Millewin"), error);
        return false;
    }
    if (!id) {
        m_prompter.inform(QStringLiteral("Il paziente attivo non è ancora incluso nell'archivio di Velk.\n"
                                         "Eseguire la procedura di importazione."));
        return false;
    }
    loadPatient(*id);
    return true;
}

void PatientWorkflow::showPatientMenu(const QPoint &globalPos)
{
    m_ui.patientMenu->popup(globalPos);
}

// ---------------------------------------------------------------------------------------
// Loading a patient and the reset

bool PatientWorkflow::carica_cliente(const LoadedPatient &p)
{
    Session &s = m_session;
    PatientInHand &h = s.patient;
    const QChar sep = s.decimalSeparator();

    // 1
    m_ui.tool(12)->hide();
    azzera_modulo();
    h.noReadings = false;
    s.pazienteCaricato = true;

    // 2: the reset cleared the current id, so the previous id is the loaded one; the
    // patient window edits that row even if the doctor types a new id there.
    h.previousId = p.id;
    h.currentId = p.id;
    h.fullName = p.completo;
    h.target = p.target;
    if (p.target > 0)
        m_ui.target->setText(NumberFormat::general(p.target, sep));
    m_acceptedTarget = m_ui.target->text();
    h.min = p.min;
    h.max = p.max;
    h.drug = p.acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    h.sex = p.sex;
    h.indication = p.indication;
    h.telephone = p.telephone;
    h.email = p.email;
    h.birthDate = p.birthDate;

    // 3: the drug of an archived patient is changed only in the patient window.
    h.fourMgOnly = p.acenocoumarol && p.fourMgOnly;
    h.noQuarters = p.noQuarters;
    h.alwaysAvailable = p.alwaysAvailable;
    m_ui.noQuarters->setChecked(p.noQuarters);
    m_ui.drug[p.acenocoumarol ? 1 : 0]->setChecked(true);
    m_ui.drug[0]->setEnabled(false);
    m_ui.drug[1]->setEnabled(false);
    m_ui.noQuarters->setEnabled(false);

    // 4: a report kept as rich text is shown instead of the notes.
    h.comments = p.comments;
    h.report = p.report;
    RichText::load(RichText::isRtf(p.report) ? p.report : p.comments, *m_ui.report->document());

    // 5, 6
    m_ui.name->setText(p.completo + QLatin1Char(' ') + p.telephone + QLatin1Char(' ') + p.mobile);
    if (const std::optional<int> age = PatientLoader::completedYears(p.birthDate, s.clock().today()))
        m_ui.inputs[3]->setText(QString::number(*age));

    // 7
    if (p.milleImport) {
        h.milleImport = true;
        h.milleCodice = p.milleCodice;
        h.milleUserId = p.milleUserId;
        h.milleProblemCode = p.milleProblemCode;
    }

    // 8
    s.log().write(QStringLiteral(">[carica_cliente] >>") + m_ui.name->text());
    s.log().writeRaw(QString(36, QLatin1Char('-')));
    if (p.milleImport)
        s.log().writeRaw(QStringLiteral("MilleImport:") + p.milleCodice);

    // 9: telephone and e-mail only when the number or address can be used; a short
    // telephone also turns "telefona" off, as a short address does for the e-mail.
    setPatientCommands(true);
    const bool canCall = p.telephone.trimmed().size() >= 9;
    m_ui.action(QStringLiteral("telefona"))->setEnabled(canCall);
    m_ui.contact[0]->setVisible(canCall);
    if (canCall)
        m_ui.contact[0]->setToolTip(QStringLiteral("Chiama ") + p.completo + QLatin1Char(' ') + p.telephone);
    const bool canMail = p.email.trimmed().size() >= 9;
    m_ui.action(QStringLiteral("email_referto"))->setEnabled(canMail);
    m_ui.contact[1]->setVisible(canMail);
    if (canMail)
        m_ui.contact[1]->setToolTip(QStringLiteral("email ") + p.completo + QLatin1Char(' ') + p.email);

    // What the next calculation takes from the patient record.
    s.calc.drug = h.drug;
    s.calc.no_quarters = h.noQuarters;
    s.calc.range_min = h.min;
    s.calc.range_max = h.max;

    // 12 (its event part first): the mark of an adverse event still open belongs to a
    // patient without readings too. Events or readings that cannot be read undo the
    // loading.
    QString error;
    if (!showEventMark(p.id, &error) || (p.lastReading && !showLatestReading(p, &error))) {
        refuseLoading(p.completo, error);
        return false;
    }

    // 10, 11
    if (!p.lastReading) {
        h.noReadings = true;
        return true;
    }
    const LastReading &last = *p.lastReading;
    const float stored = float(last.doseNew);
    m_ui.inputs[0]->setText(NumberFormat::general(arrotonda_dose(stored, h.drug, stored), sep));
    m_ui.inputs[1]->setText(NumberFormat::general(float(last.inr), sep));
    // 13: the HTML report view, when it is the default, comes with the report page.
    return true;
}

bool PatientWorkflow::showEventMark(const QString &id, QString *error)
{
    const std::optional<QString> event =
        AdverseEvents::controlla_eventi(m_session.archive()->database(), id, error);
    if (error && !error->isEmpty())
        return false;
    m_ui.tool(12)->setToolTip(event.value_or(QString()));
    m_ui.tool(12)->setVisible(event.has_value());
    return true;
}

bool PatientWorkflow::showLatestReading(const LoadedPatient &p, QString *error)
{
    Session &s = m_session;
    PatientInHand &h = s.patient;
    QString readError;
    const QList<CoverageReading> readings = readCoverageReadings(s.archive()->database(), p.id, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    h.lastReading = p.lastReading;
    h.noReadings = !p.lastReading;
    s.calc.stored_dose = p.lastReading ? float(p.lastReading->doseNew) : 0.0f;
    m_ui.lastReportDate->setText(p.lastReading ? p.lastReading->date.toString(QStringLiteral("dd/MM/yyyy"))
                                               : QString());
    // 12: the coverage bar.
    h.coverage = check_copertura(readings, h.min, h.max);
    if (h.coverage)
        CoverageBar::draw(m_ui, *h.coverage, s.decimalSeparator());
    else
        CoverageBar::clear(m_ui);
    return true;
}

void PatientWorkflow::reloadAfterReadingsChanged()
{
    Session &s = m_session;
    if (!s.pazienteCaricato || !s.archive())
        return;
    if (offerUnsavedReport()) {
        loadPatient(s.patient.currentId);
        return;
    }
    // The doctor keeps the report on screen: only what the readings themselves decide
    // is read again (the latest reading, the coverage), never the boxes of his inputs.
    QString error;
    const std::optional<LoadedPatient> p = PatientLoader(*s.archive()).load(s.patient.currentId, &error);
    if (!p || !showLatestReading(*p, &error))
        ArchiveFailure::report(s, m_prompter, QStringLiteral("carica_cliente"),
                               QStringLiteral("i rilievi di ") + s.patient.fullName, error);
}

void PatientWorkflow::azzera_modulo()
{
    Session &s = m_session;
    PatientInHand &h = s.patient;
    const QDate today = s.clock().today();

    // 1, and the calculation state of 3: everything of the last calculation goes, the
    // report starts today and the minimise-variability switch is the practice's again.
    s.calc.reset(today, s.config.engine.minimiseReentry, s.config.engine.extraDays);
    s.calc.next_control = today;
    h.clear();
    s.millewin.link = MillewinLink(); // `azzera_millewin`

    // 2: "telefona" and "email referto" stay as they were.
    setPatientCommands(false);
    m_ui.drug[0]->setEnabled(true);
    m_ui.drug[1]->setEnabled(true);
    m_ui.noQuarters->setEnabled(true);
    m_ui.noHistory->setEnabled(false);
    m_ui.noHistory->setChecked(false);
    m_ui.noQuarters->setChecked(false);

    // 3
    for (NumericLineEdit *box : m_ui.inputs)
        box->clear();
    m_ui.name->clear();

    // 4
    m_ui.hint->clear();
    m_ui.lastReportDate->clear();
    s.pazienteCaricato = false;
    m_ui.drug[0]->setChecked(true);
    m_ui.target->setText(s.defaultTargetText());
    m_acceptedTarget = m_ui.target->text();

    // 5, and the report of 3 with its flags.
    CoverageBar::clear(m_ui);
    m_ui.contact[0]->hide();
    m_ui.contact[1]->hide();
    m_report.clearReport();
    // The event mark belongs to the patient: a free calculation never shows another's.
    m_ui.tool(12)->hide();

    // 6: the Millewin link went with h.clear().
    m_ui.inputs[0]->setFocus();
}

void PatientWorkflow::setPatientCommands(bool on)
{
    for (const char *name : {"mostra_rilievi", "modifica_record", "elimina_record", "segnalazione_evento",
                             "v_segnalazione_evento"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(on);
    m_ui.tool(8)->setEnabled(on);
}

// ---------------------------------------------------------------------------------------
// The report in hand

bool PatientWorkflow::offerUnsavedReport()
{
    return m_report.richiedi_salvataggio();
}
