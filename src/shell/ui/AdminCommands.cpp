#include "AdminCommands.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "AccessControl.h"
#include "ConfigWindow.h"
#include "ConfmenuWindow.h"
#include "CuePlayer.h"
#include "DoctorTag.h"
#include "FailureReport.h"
#include "MainWindowUi.h"
#include "MillewinHiddenCommands.h"
#include "ModelEditor.h"
#include "ModelWindow.h"
#include "PasswordCheck.h"
#include "PasswordMarks.h"
#include "PasswordStore.h"
#include "Paths.h"
#include "Prompter.h"
#include "RemoteArchiveChoice.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "Session.h"
#include "SetpwdWindow.h"
#include "Settings.h"
#include "UserNamesWindow.h"
#include "UserStore.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

AdminCommands::AdminCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                             ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_cues(cues), m_ui(ui), m_report(report),
      m_window(window)
{
    for (int i = 0; i < 7; ++i)
        m_startupMessages[size_t(i)] = session.config.engine.messages[size_t(i)].text;

    auto on = [this](const char *name, auto slot) {
        QAction *a = m_ui.action(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(true);
    };
    on("generale", &AdminCommands::openPanel);
    on("testi_referto", &AdminCommands::openConfig);
    on("password", &AdminCommands::changePassword);
    on("taratura_modello", &AdminCommands::calibrateModel);
    // "Esegui come amministratore" belongs to another platform.
    m_ui.action(QStringLiteral("esegui_amministratore"))->setVisible(false);
    for (auto [tool, slot] :
         {std::pair{1, &AdminCommands::openPanel}, std::pair{9, &AdminCommands::changePassword}}) {
        connect(m_ui.tool(tool), &QToolButton::clicked, this, slot);
        m_ui.tool(tool)->setEnabled(true);
    }
}

void AdminCommands::openPanel()
{
    Session &s = m_session;
    if (!s.service())
        return;
    // The entries that open a window of the main window use its commands, so an entry
    // whose window is not part of Velk yet stays greyed.
    auto command = [this](const char *name) -> std::function<void()> {
        QAction *a = m_ui.action(QString::fromLatin1(name));
        if (!a || !a->isEnabled())
            return {};
        return [a] { a->trigger(); };
    };
    ConfmenuWindow::Entries entries;
    entries[0] = [this] {
        openHelpDocument(m_window, QString::fromLatin1(HelpDocuments::Configuration), &m_prompter,
                         &m_session.log());
    };
    entries[1] = [this] { openConfig(); };
    entries[2] = [this] { changePassword(); };
    entries[3] = [this] { openModelEditor(); };
    entries[4] = [this] { m_report.openPrinters(); };
    entries[5] = command("patologie");
    entries[7] = command("margini");
    entries[8] = command("layout_grafico");
    entries[9] = command("menu_personalizzato");
    entries[10] = [this] { editUserNames(); };
    RemoteArchiveChoice choice(s.settings(), *s.service(), m_prompter, s.location);
    ConfmenuWindow panel(choice, entries, s.location.serviceOption, m_prompter, s.clock(), m_window);
    panel.setSettings(&s.settings());
    panel.exec();
}

void AdminCommands::openConfig()
{
    Session &s = m_session;
    if (!s.service())
        return;
    const GeneralConfigValues inMemory = GeneralConfig::fromMemory(
        s.config.engine, s.config.askBeforeMillewin, s.config.htmlReport, s.config.drawTablets);
    ConfigWindow window(inMemory, m_startupMessages, *s.service(), m_prompter, m_cues, m_window);
    window.setSettings(&s.settings());
    // A message switched on or off is used by this run's reports at once.
    window.setMessageToggled([&s](int index, bool on) {
        if (index == 7)
            s.config.engine.summaryLine = on;
        else
            s.config.engine.messages[size_t(index)].on = on;
    });
    window.exec();
    const std::optional<GeneralConfigValues> saved = window.saved();
    if (!saved)
        return;
    GeneralConfig::apply(*saved, s.config.engine);
    s.config.askBeforeMillewin = saved->askBeforeMillewin;
    s.config.drawTablets = saved->drawTablets;
    // The page view by default (record 65) follows from the next start.
    s.calc.extra_days = s.config.engine.extraDays;
    s.calc.minimise_reentry = s.config.engine.minimiseReentry;
}

void AdminCommands::changePassword()
{
    Session &s = m_session;
    PasswordStore store(s.settings(), s.service());
    if (s.service() && PasswordMarks(*s.service()).isSet(s.currentUser) && !store.hasValidHash(s.currentUser)) {
        // A start without the password check, on settings that have lost the password:
        // no new one from here either.
        FailureReport::show(m_prompter, &s.log(), QStringLiteral("start:password"),
                            {AccessControl::recoveryMessage(s.currentUser, s.doctorName, s.settings().path(),
                                                            s.dataFolder())
                                 .replace(QStringLiteral("\nIl programma adesso terminerà"), QString()),
                             QStringLiteral("Procedura di sicurezza"), PromptButtons::Ok, PromptIcon::Critical});
        return;
    }
    PasswordCheck check(store, m_prompter, s.currentUser, PasswordCheck::Purpose::Change, &m_cues);
    SetpwdWindow window(check, s.doctorName, m_window);
    // Whoever opens the window from the menu is already in: the undocumented command
    // is offered here only, never to someone still at the start-up question.
    window.setHiddenCommand(Qt::Key_F9, [this] {
        if (m_session.archive())
            DoctorTag::clearAll(*m_session.archive(), m_prompter);
    });
    // The Millewin side of the workstation: the database account and the data source.
    window.setHiddenCommand(Qt::Key_F11, [this, &window] {
        if (!m_session.service())
            return;
        MillewinHiddenCommands::sostituisci_account(
            m_prompter, m_session.service()->db(), m_session.secrets(),
            [&window](const QString &text, const QString &title) -> std::optional<QString> {
                bool ok = false;
                const QString value =
                    QInputDialog::getText(&window, title, text, QLineEdit::Password, {}, &ok);
                if (!ok)
                    return std::nullopt;
                return value;
            });
    });
    window.setHiddenCommand(Qt::Key_F8, [this] {
        if (m_session.service())
            MillewinHiddenCommands::scegli_origine_dati(m_prompter, *m_session.service());
    });
    window.exec();
    if (window.outcome() == PasswordCheck::Outcome::EndProgram)
        QTimer::singleShot(0, m_window, &QWidget::close);
}

void AdminCommands::calibrateModel()
{
    if (m_prompter.ask(
            {QStringLiteral("Funzione riservata ad utenti esperti. La risposta del modello può essere "
                            "alterata in modo significativo. Procedere ugualmente ? "),
             QStringLiteral("Attenzione"), PromptButtons::YesNo, PromptIcon::Warning}) != PromptAnswer::Yes)
        return;
    openModelEditor();
}

void AdminCommands::openModelEditor()
{
    Session &s = m_session;
    if (!s.service())
        return;
    ModelEditor editor(s.model, s.service()->db(), m_prompter);
    ModelWindow window(editor, s.doctorName, s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.setVirtualClinic(s.service());
    window.exec();
}

void AdminCommands::editUserNames()
{
    Session &s = m_session;
    if (!s.service())
        return;
    UserStore users(*s.service());
    UserNamesWindow window(users.names(), m_prompter, false, m_window);
    window.exec();
    const std::optional<QStringList> names = window.names();
    if (!names || *names == users.names())
        return;
    QString error;
    if (!users.setNames(*names, &error)) {
        m_prompter.inform(QStringLiteral("I nomi degli utenti non sono stati salvati:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return;
    }
    m_prompter.inform(QStringLiteral("I nomi degli utenti saranno in uso dal prossimo avvio del programma"),
                      QStringLiteral("Utenti Registrati"), PromptIcon::Information);
}
