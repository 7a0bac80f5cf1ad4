#include "MillewinCommands.h"

#include "ConnectionString.h"
#include "ExamCodes.h"
#include "FailureReport.h"
#include "FrmMwAccessWindow.h"
#include "MainWindowUi.h"
#include "MillewinDelivery.h"
#include "MillewinLogin.h"
#include "MillewinModes.h"
#include "MillewinOutbox.h"
#include "MillewinWriteBack.h"
#include "OdbcDriversWindow.h"
#include "PatientCommands.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"
#include "WriteBackSource.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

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
            MillewinModes::scegli_modo(mode, m_session.settings(), m_session.secrets(), m_prompter,
                                       m_session.millewin.inForce);
        });
    on(QStringLiteral("mw_configura_stringa"), [this] {
        MillewinModes::configura_stringa(m_session.settings(), m_session.secrets(), m_prompter,
                                         m_session.millewin.inForce);
    });
    on(QStringLiteral("mw_trascrivi_in_attesa"), [this] { trascrivi_in_attesa(); });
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
            // The write-back keeps the codes read at start-up (Session::writeBackInrNtCode);
            // only the import follows a new NT code or origin at once.
            ExamCodes::modifica_codice(code, m_session.settings(), m_prompter, m_session.*value);
        });
    }
    on(QStringLiteral("mw_ricerca_codice"), [this] { ExamCodes::ricerca_codice(m_prompter); });
    on(QStringLiteral("drivers_odbc"), [this] { showOdbcDrivers(); });
    connect(m_ui.action(QStringLiteral("importa_mw")), &QAction::triggered, this, [this] {
        // The patient window opens as a new record in import mode.
        if (refuseWithoutPassword(m_session, m_prompter))
            return;
        if (m_session.millewin.mw_attivo)
            if (auto *patients = m_window->findChild<PatientCommands *>())
                patients->newPatient(true);
    });
    // Millewin answered a statement: whatever waited for it may go.
    QPointer<MillewinCommands> self(this);
    m_session.millewin.connection->setSuccessListener([self] {
        if (self)
            self->millewinAnswered();
    });
    applyStartUp();
}

void MillewinCommands::applyStartUp()
{
    const MillewinState &mw = m_session.millewin;
    m_ui.action(QStringLiteral("importa_mw"))->setEnabled(mw.mw_attivo || mw.passwordMissing);
    showWaiting();
}

bool MillewinCommands::refuseWithoutPassword(Session &session, Prompter &prompter)
{
    const MillewinState &mw = session.millewin;
    if (mw.mw_attivo || !mw.passwordMissing)
        return false;
    FailureReport::show(prompter, &session.log(), QStringLiteral("millewin:accesso"),
                        {MillewinModes::passwordMissingMessage(), QStringLiteral("Millewin"),
                         PromptButtons::Ok, PromptIcon::Warning});
    return true;
}

bool MillewinCommands::ensureLogin()
{
    return ensureLogin(m_session, m_prompter, m_window);
}

bool MillewinCommands::ensureLogin(Session &session, Prompter &prompter, QWidget *parent)
{
    MillewinState &mw = session.millewin;
    if (refuseWithoutPassword(session, prompter) || !mw.mw_attivo)
        return false;
    if (mw.mw_login_ok)
        return true;
    MillewinLogin login(mw);
    return FrmMwAccessWindow::login(
        login, prompter, session.settings().value(QStringLiteral("Config"), QStringLiteral("millemode")),
        parent, &session.log());
}

void MillewinCommands::showOdbcDrivers()
{
    OdbcDriversWindow window(m_window);
    window.exec();
}

void MillewinCommands::showWaiting()
{
    const int waiting = MillewinDelivery(m_session).waiting();
    m_ui.millewinWaiting->setText(waiting == 1
                                      ? QStringLiteral("Millewin: 1 risultato in attesa")
                                      : QStringLiteral("Millewin: %1 risultati in attesa").arg(waiting));
    m_ui.millewinWaiting->setVisible(waiting > 0);
}

void MillewinCommands::aggiorna_millewin(int codice)
{
    Session &s = m_session;
    if (!s.archive() || codice <= 0)
        return;
    const QString where = QStringLiteral("start:aggiorna_millewin");
    QString error;
    // Every value from the reading as stored, whatever document composed it.
    const std::optional<WriteBackReading> r =
        WriteBackSource::fromArchive(*s.archive(), codice, s.clock().now(), &error);
    if (!r) {
        FailureReport::trace(
            &s.log(), where,
            QStringLiteral("rilievo archiviato non riletto, nulla trascritto in Millewin: ") + error);
        return;
    }
    if (!r->milleImport)
        return;
    // Nothing reaches Millewin from this account until its password is set; the doctor
    // is told, and the result waits all the same.
    refuseWithoutPassword(s, m_prompter);
    MillewinDelivery delivery(s);
    WriteBackOptions o = delivery.options();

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
    std::optional<MillewinOutbox> outbox;
    if (s.service())
        outbox.emplace(s.service()->db());
    s.millewin.sending = true;
    const WriteBackResult result = MillewinWriteBack::aggiorna_millewin(
        s.millewin, outbox ? &*outbox : nullptr, *r, o, m_prompter, status, &s.log());
    s.millewin.sending = false;
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    if (result.outcome == WriteBackResult::Outcome::Unreachable)
        s.millewin.awaitingConnection = true;
    else if (result.outcome == WriteBackResult::Outcome::Written)
        s.millewin.awaitingConnection = false;
    delivery.unlink(result.dropped);
    showWaiting();
}

void MillewinCommands::trascrivi_in_attesa()
{
    Session &s = m_session;
    MillewinDelivery delivery(s);
    if (delivery.waiting() == 0) {
        m_prompter.inform(QStringLiteral("Nessun risultato in attesa di trascrizione in Millewin"),
                          QStringLiteral("Millewin"));
        return;
    }
    if (refuseWithoutPassword(s, m_prompter))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const SendReport report = delivery.sendPending();
    QGuiApplication::restoreOverrideCursor();
    showWaiting();
    QString text = QStringLiteral("Risultati trascritti in Millewin: %1").arg(report.written);
    if (!report.dropped.isEmpty())
        text += QStringLiteral(
                    "\r\nRisultati di pazienti non più presenti in Millewin (collegamento rimosso): %1")
                    .arg(report.dropped.size());
    if (report.remaining > 0)
        text += QStringLiteral("\r\nRisultati ancora in attesa: %1").arg(report.remaining) +
                (report.unreachable ? QStringLiteral("\r\nMillewin non raggiungibile: ")
                                    : QStringLiteral("\r\nUltimo errore: ")) +
                report.reason;
    m_prompter.inform(text, QStringLiteral("Millewin"),
                      report.remaining > 0 ? PromptIcon::Warning : PromptIcon::Information);
}

void MillewinCommands::millewinAnswered()
{
    MillewinState &mw = m_session.millewin;
    if (!mw.awaitingConnection || mw.sending || m_retryScheduled)
        return;
    // Not inside the command that ran the statement: once it is over.
    m_retryScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_retryScheduled = false;
        MillewinState &state = m_session.millewin;
        if (!state.awaitingConnection || state.sending)
            return;
        MillewinDelivery(m_session).sendPending();
        showWaiting();
    });
}
