#pragma once

#include <QObject>

class MainWindowUi;
class Prompter;
class ReportWorkflow;
class QWidget;
class Session;

/// The main window's Millewin commands: the connection modes and the expert string of
/// "Allacciamento Mw", the exam codes, the list of ODBC drivers, the Millewin login
/// that comes before any Millewin data is shown, the write-back of every reading stored
/// for a linked patient, and the results waiting for Millewin (their count in the
/// status bar, "trascrivi risultati in attesa", the sending once Millewin answers again).
class MillewinCommands : public QObject {
    Q_OBJECT
public:
    MillewinCommands(Session &session, Prompter &prompter, MainWindowUi &ui, ReportWorkflow &report,
                     QWidget *window);

    /// Greys the Millewin import when the connection did not open at start-up (unless
    /// only this user's password is missing: the command then says so).
    void applyStartUp();
    /// True once the doctor is logged into Millewin in this run; otherwise opens the
    /// Millewin login window first.
    bool ensureLogin();
    /// The same for any window: the login window opens over `parent`.
    static bool ensureLogin(Session &session, Prompter &prompter, QWidget *parent);
    /// True (after telling the doctor) when Millewin is out of reach for this run only
    /// because this desktop account has not set the Millewin password.
    static bool refuseWithoutPassword(Session &session, Prompter &prompter);
    /// "drivers ODBC installati".
    void showOdbcDrivers();
    /// `aggiorna_millewin`: the reading `codice` just stored goes into the patient's
    /// Millewin chart, or waits for Millewin.
    void aggiorna_millewin(int codice);
    /// "trascrivi risultati in attesa": sends the waiting results now and says what came
    /// of it.
    void trascrivi_in_attesa();
    /// Shows how many results wait for Millewin.
    void showWaiting();

private:
    /// After a Millewin statement succeeded: results that waited for Millewin go, once
    /// the command in progress is over.
    void millewinAnswered();

    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    QWidget *m_window;
    bool m_retryScheduled = false;
};
