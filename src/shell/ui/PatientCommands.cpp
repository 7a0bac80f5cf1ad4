#include "PatientCommands.h"

#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "ArcnewWindow.h"
#include "EventiWindow.h"
#include "FailureReport.h"
#include "MainWindowUi.h"
#include "MillewinPatientCommands.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PatientLoader.h"
#include "PatientRecordStore.h"
#include "PatientWorkflow.h"
#include "ReportWorkflow.h"
#include "RilieviWindow.h"
#include "ServiceDb.h"
#include "Session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

PatientCommands::PatientCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                                 PatientWorkflow &patients, ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_cues(cues), m_ui(ui), m_patients(patients),
      m_report(report), m_window(window)
{
}

void PatientCommands::newPatient(bool importFromMillewin)
{
    Session &s = m_session;
    if (!s.archive() || !s.service())
        return;
    ArcnewWindow window(*s.archive(), s.service()->db(), m_prompter, m_cues, s.clock(), s.doctorCode,
                        s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.startNew();
    // Only what this window imports or links is stored with the new patient.
    s.millewin.link = MillewinLink();
    auto *millewin = new MillewinPatientCommands(s, m_prompter, window);
    if (importFromMillewin)
        QTimer::singleShot(0, millewin, &MillewinPatientCommands::importa_mw);
    // The saved patient, or the one who already has that tax code; cancelling keeps
    // whatever the doctor had in the main window.
    const std::optional<ArcnewResult> r = window.run();
    if (r)
        MillewinPatientCommands::offerReadings(s, m_prompter, *r);
    s.millewin.link.results.clear();
    if (r && m_patients.offerUnsavedReport())
        m_patients.loadPatient(r->id);
}

void PatientCommands::editPatient(const QString &id)
{
    Session &s = m_session;
    if (!s.archive() || !s.service() || id.isEmpty())
        return;
    ArcnewWindow window(*s.archive(), s.service()->db(), m_prompter, m_cues, s.clock(), s.doctorCode,
                        s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    if (!window.startEdit(id))
        return; // the row is gone: the window has told the doctor
    s.millewin.link = MillewinLink();
    auto *millewin = new MillewinPatientCommands(s, m_prompter, window);
    millewin->showLinkedProblems();
    const std::optional<ArcnewResult> r = window.run();
    if (r)
        MillewinPatientCommands::offerReadings(s, m_prompter, *r);
    s.millewin.link.results.clear();
    if (!r || !r->saved)
        return; // closed without saving: memory stays as it was

    // Memory follows what was saved, without a reset: a typed INR or a composed report stays.
    const PatientRecord &p = r->record;
    PatientInHand &h = s.patient;
    h.currentId = h.previousId = p.id; // a changed tax code took the readings and events along
    h.fullName = p.completo();
    h.target = p.target;
    h.min = p.min;
    h.max = p.max;
    h.drug = p.acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    h.fourMgOnly = p.acenocoumarol && p.fourMgOnly.value_or(true);
    h.noQuarters = p.noQuarters;
    h.alwaysAvailable = p.alwaysAvailable;
    h.sex = p.sesso;
    h.birthDate = p.nascita;
    h.indication = p.diagnosi;
    h.telephone = p.telefono;
    h.email = p.email;
    h.comments = p.commenti;
    h.milleImport = p.milleImport;
    h.milleCodice = p.milleImport ? p.milleCodice : QString();
    h.milleUserId = p.milleImport ? p.milleUserId : QString();
    h.milleProblemCode = p.milleImport ? p.milleProblemCode : QString();
    s.calc.drug = h.drug;
    s.calc.no_quarters = h.noQuarters;
    s.calc.range_min = h.min;
    s.calc.range_max = h.max;
    m_ui.drug[p.acenocoumarol ? 1 : 0]->setChecked(true);
    m_ui.noQuarters->setChecked(p.noQuarters);
    if (p.target > 0)
        m_ui.target->setText(NumberFormat::general(p.target, s.decimalSeparator()));
    m_ui.name->setText(p.completo() + QLatin1Char(' ') + p.telefono + QLatin1Char(' ') + p.cellulare);
    if (const std::optional<int> age = PatientLoader::completedYears(p.nascita, s.clock().today()))
        m_ui.inputs[3]->setText(QString::number(*age));
    // An inactive patient made active (or the other way round) moves in the list.
    m_patients.listActivePatients();
}

void PatientCommands::deletePatient()
{
    Session &s = m_session;
    if (!s.archive() || !s.pazienteCaricato)
        return;
    switch (elimina(m_prompter, *s.archive(), s.patient.currentId, m_ui.name->text(), &s.log())) {
    case EliminaResult::Nothing:
        return;
    case EliminaResult::DeletedArchiveEmpty:
    case EliminaResult::Deleted:
        // The deleted patient never stays loaded.
        m_patients.azzera_modulo();
        m_patients.listActivePatients();
        return;
    }
}

void PatientCommands::showReadings()
{
    Session &s = m_session;
    if (!s.pazienteCaricato || !s.archive())
        return;
    RilieviWindow window(*s.archive(), s.patient.currentId, m_prompter, m_cues, s.clock(), m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.setDecimalSeparator(s.decimalSeparator());
    window.setPrinterName(m_report.currentPrinter());
    window.setReportOpener([this](int, const QString &stored) { m_report.openStoredReport(stored); });
    window.exec();
    if (window.readingsChanged())
        m_patients.reloadAfterReadingsChanged(); // last reading, dose and coverage as they now are
}

void PatientCommands::showEvents()
{
    Session &s = m_session;
    if (!s.pazienteCaricato || !s.archive())
        return;
    EventiWindow window(s.archive()->db(), s.patient.currentId, m_prompter, s.clock(), m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.exec();
    refreshEventMark();
}

void PatientCommands::refreshEventMark()
{
    Session &s = m_session;
    QString error;
    const std::optional<QString> mark =
        AdverseEvents::controlla_eventi(s.archive()->database(), s.patient.currentId, &error);
    // The register's window has just told the doctor of a read error; the log keeps this one.
    if (!error.isEmpty())
        FailureReport::trace(&s.log(), QStringLiteral("start:controlla_eventi"),
                             QStringLiteral("lettura degli eventi avversi non riuscita: ") + error);
    m_ui.tool(12)->setVisible(mark.has_value());
    m_ui.tool(12)->setToolTip(mark.value_or(QString()));
}
