#pragma once

#include <QObject>

class MainWindowUi;
class Prompter;
class ReportWorkflow;
class QWidget;
class Session;

/// The main window's Millewin commands: the connection modes and the expert string of
/// "Allacciamento Mw", the exam codes, the list of ODBC drivers, and the Millewin login
/// that comes before any Millewin data is shown, and the write-back of every reading
/// stored for a linked patient.
class MillewinCommands : public QObject {
    Q_OBJECT
public:
    MillewinCommands(Session &session, Prompter &prompter, MainWindowUi &ui, ReportWorkflow &report,
                     QWidget *window);

    /// Greys the Millewin import when the connection did not open at start-up.
    void applyStartUp();
    /// True once the doctor is logged into Millewin in this run; otherwise opens the
    /// Millewin login window first.
    bool ensureLogin();
    /// The same for any window: the login window opens over `parent`.
    static bool ensureLogin(Session &session, Prompter &prompter, QWidget *parent);
    /// "drivers ODBC installati".
    void showOdbcDrivers();
    /// `aggiorna_millewin`: the reading just stored goes into the patient's Millewin chart.
    void aggiorna_millewin();

private:
    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    QWidget *m_window;
};
