#include "MillewinCommands.h"

#include "ConnectionString.h"
#include "ExamCodes.h"
#include "FrmMwAccessWindow.h"
#include "MainWindowUi.h"
#include "MillewinLogin.h"
#include "MillewinModes.h"
#include "MillewinWriteBack.h"
#include "OdbcDriversWindow.h"
#include "PatientCommands.h"
#include "PatientRecordStore.h"
#include "ReportWorkflow.h"
#include "RichTextEdit.h"
#include "Session.h"
#include "Settings.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>

MillewinCommands::MillewinCommands(Session &session, Prompter &prompter, MainWindowUi &ui,
                                   ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_window(window)
{
    connect(&report, &ReportWorkflow::readingSaved, this, &MillewinCommands::aggiorna_millewin);
    auto on = [this](const QString &name, auto slot) {
        QAction *a = m_ui.action(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    };
    for (const ConnectionString::Mode &mode : ConnectionString::modes())
        on(mode.objectName, [this, mode] {
            MillewinModes::scegli_modo(mode, m_session.settings(), m_prompter, m_session.millewin.inForce);
        });
    on(QStringLiteral("mw_configura_stringa"), [this] {
        MillewinModes::configura_stringa(m_session.settings(), m_prompter, m_session.millewin.inForce);
    });
    const struct {
        const char *name;
        ExamCodes::Code code;
        QString Session::*value;
    } codes[] = {{"mw_inr_codice_mw", ExamCodes::Code::InrMw, &Session::inrMwCode},
                 {"mw_inr_codice_nt", ExamCodes::Code::InrNt, &Session::inrNtCode},
                 {"mw_inr_origine", ExamCodes::Code::InrOrigin, &Session::inrOrigin},
                 {"mw_tp_codice_mw", ExamCodes::Code::TpMw, &Session::tpMwinCode}};
    for (const auto &c : codes) {
        const ExamCodes::Code code = c.code;
        QString Session::*value = c.value;
        on(QString::fromLatin1(c.name), [this, code, value] {
            // The write-back keeps the codes read at start-up: only the NT code and the
            // origin change in memory (ExamCodes decides).
            ExamCodes::modifica_codice(code, m_session.settings(), m_prompter, m_session.*value);
        });
    }
    on(QStringLiteral("mw_ricerca_codice"), [this] { ExamCodes::ricerca_codice(m_prompter); });
    on(QStringLiteral("drivers_odbc"), [this] { showOdbcDrivers(); });
    connect(m_ui.action(QStringLiteral("importa_mw")), &QAction::triggered, this, [this] {
        // The patient window opens as a new record in import mode.
        if (m_session.millewin.mw_attivo)
            if (auto *patients = m_window->findChild<PatientCommands *>())
                patients->newPatient(true);
    });
    applyStartUp();
}

void MillewinCommands::applyStartUp()
{
    m_ui.action(QStringLiteral("importa_mw"))->setEnabled(m_session.millewin.mw_attivo);
}

bool MillewinCommands::ensureLogin()
{
    return ensureLogin(m_session, m_prompter, m_window);
}

bool MillewinCommands::ensureLogin(Session &session, Prompter &prompter, QWidget *parent)
{
    MillewinState &mw = session.millewin;
    if (!mw.mw_attivo)
        return false;
    if (mw.mw_login_ok)
        return true;
    MillewinLogin login(mw);
    return FrmMwAccessWindow::login(
        login, prompter, session.settings().value(QStringLiteral("Config"), QStringLiteral("millemode")),
        parent);
}

void MillewinCommands::showOdbcDrivers()
{
    OdbcDriversWindow window(m_window);
    window.exec();
}

void MillewinCommands::aggiorna_millewin()
{
    Session &s = m_session;
    const PatientInHand &h = s.patient;
    const CalcState &c = s.calc;
    WriteBackReading r;
    r.milleImport = h.milleImport;
    r.milleCodice = h.milleCodice;
    r.milleProblemCode = h.milleProblemCode;
    r.abandoned = c.cancelled;
    r.lastInr = c.last_inr;
    r.previousInr = c.previous_inr;
    r.currentDose = c.current_dose;
    r.newDose = c.new_dose;
    r.nextControl = c.next_control;
    r.coverage = h.coverage ? h.coverage->coverage : 0.0f;
    r.inRange = c.in_range;
    r.stability = c.stability;
    // The patient's own range, as his chart must show it.
    r.rangeMin = h.min > 0 ? h.min : (c.range_min > 0 ? c.range_min : c.target_inr - 0.5f);
    r.rangeMax = h.max > 0 ? h.max : (c.range_max > 0 ? c.range_max : c.target_inr + 0.5f);
    r.reportText = m_ui.report->document()->toPlainText();
    r.now = s.clock().now();

    WriteBackOptions o;
    o.exams = s.millewinExams;
    o.diary = s.millewinDiary;
    o.summary = s.millewinSummary;
    o.askFirst = s.config.askBeforeMillewin;
    o.diagnostic = s.diagnosticMode;
    o.mode = s.settings().value(QStringLiteral("Config"), QStringLiteral("millemode"));
    o.inrNtCode = s.inrNtCode;
    o.tpMwinCode = s.tpMwinCode;
    o.inrMwCode = &s.inrMwCode;

    // The status line keeps saying that the reading was stored.
    const QString stored = m_ui.hint->text();
    bool waiting = false;
    auto status = [&](const QString &text) {
        if (text == MillewinWriteBack::statusBusy()) {
            m_ui.hint->setText(text);
            m_ui.hint->repaint();
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            waiting = true;
            return;
        }
        if (waiting) {
            QGuiApplication::restoreOverrideCursor();
            waiting = false;
        }
        m_ui.hint->setText(text.isEmpty() ? stored : stored + QStringLiteral(" - ") + text);
    };
    const WriteBackResult result = MillewinWriteBack::aggiorna_millewin(s.millewin, r, o, m_prompter, status);
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    if (result.outcome == WriteBackResult::Outcome::PatientGone && s.archive()) {
        QString error;
        if (PatientRecordStore(*s.archive()).unlinkMillewin(h.currentId, &error))
            s.log().write(QStringLiteral(">[start:aggiorna_millewin]paziente non presente in Millewin: "
                                         "collegamento rimosso ") +
                          h.milleCodice);
        s.patient.clearMillewinLink();
    }
}
