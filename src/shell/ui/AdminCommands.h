#pragma once

#include <QObject>
#include <QString>
#include <array>

class CuePlayer;
class MainWindowUi;
class Prompter;
class ReportWorkflow;
class QWidget;
class Session;

/// The main window's administration commands: the settings panel ("generale", F2, and
/// the toolbar), the report messages and intervals ("testi referto"), the password
/// change ("password" and the toolbar), the model editor ("taratura modello", after
/// the expert warning) and the users' names.
class AdminCommands : public QObject {
    Q_OBJECT
public:
    AdminCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                  ReportWorkflow &report, QWidget *window);

    /// `confmenu`.
    void openPanel();
    /// `config`.
    void openConfig();
    /// `setpwd` in change mode; ends the program when the window says so.
    void changePassword();
    /// The expert warning, then the model editor.
    void calibrateModel();
    /// The model editor, without the warning (the settings panel).
    void openModelEditor();
    /// `utenti`: the users' names, in use from the next start.
    void editUserNames();

private:
    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi &m_ui;
    ReportWorkflow &m_report;
    QWidget *m_window;
    /// The report messages as read at start-up ("default" in `config` puts them back).
    std::array<QString, 7> m_startupMessages;
};
