#include "MillewinCommands.h"

#include "ConnectionString.h"
#include "ExamCodes.h"
#include "FrmMwAccessWindow.h"
#include "MainWindowUi.h"
#include "MillewinLogin.h"
#include "MillewinModes.h"
#include "OdbcDriversWindow.h"
#include "Session.h"
#include "Settings.h"

#include <QAction>

MillewinCommands::MillewinCommands(Session &session, Prompter &prompter, MainWindowUi &ui, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_window(window)
{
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
        // The import window follows the login.
        ensureLogin();
    });
    applyStartUp();
}

void MillewinCommands::applyStartUp()
{
    m_ui.action(QStringLiteral("importa_mw"))->setEnabled(m_session.millewin.mw_attivo);
}

bool MillewinCommands::ensureLogin()
{
    MillewinState &mw = m_session.millewin;
    if (!mw.mw_attivo)
        return false;
    if (mw.mw_login_ok)
        return true;
    MillewinLogin login(mw);
    return FrmMwAccessWindow::login(
        login, m_prompter, m_session.settings().value(QStringLiteral("Config"), QStringLiteral("millemode")),
        m_window);
}

void MillewinCommands::showOdbcDrivers()
{
    OdbcDriversWindow window(m_window);
    window.exec();
}
