#pragma once

#include <QString>

class Prompter;
class Session;

/// The start-up sequence up to the main window, without windows: every message goes
/// through the Prompter, and the main window reflects the Session afterwards.
class StartUp {
public:
    enum class Outcome { Ready, End };

    StartUp(Session &session, Prompter &prompter) : m_session(session), m_prompter(prompter) {}

    /// Runs the steps in order; End means the program must stop (the reason was shown).
    Outcome run(const QString &commandLine = {});

    /// The refusal of a data folder Velk cannot write.
    static QString notWritableMessage(const QString &folder);

private:
    /// The service database, then the archive (where it lives: ArchiveLocation).
    bool openDatabases(bool firstStart);
    void readConfiguration();
    /// Shows a refusal that ends the program, with its trace in the log and on stderr.
    void refuse(const QString &text);

    Session &m_session;
    Prompter &m_prompter;
};
