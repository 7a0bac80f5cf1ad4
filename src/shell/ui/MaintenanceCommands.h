#pragma once

#include <QObject>
#include <functional>

class MainWindowUi;
class Prompter;
class QWidget;
class Session;

/// The main window's commands that look after the archive as a whole: "backup archivio",
/// "compatta database", "sincronizza" (also the button `Command6`), the import of a Jet
/// archive, and the automatic copy at exit.
class MaintenanceCommands : public QObject {
    Q_OBJECT
public:
    /// `reloadList` shows the patients again after a command that changed them.
    MaintenanceCommands(Session &session, Prompter &prompter, MainWindowUi &ui, QWidget *window,
                        std::function<void()> reloadList);

    void backup();
    void compact();
    void synchronise();
    void importJet();
    /// The automatic copy of a clean exit (before the archive is closed).
    void automaticBackup();

private:
    /// True when the archive in use is the local file.
    bool localInUse() const;

    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    QWidget *m_window;
    std::function<void()> m_reloadList;
};
