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

    /// The message shown when the local archive is missing.
    static QString missingArchiveMessage(const QString &dataFolder);
    /// The message shown when the service database cannot be opened.
    static QString missingServiceMessage(const QString &error, const QString &path);

private:
    bool openService(bool firstStart);
    bool openArchive(bool firstStart);
    void readConfiguration();

    Session &m_session;
    Prompter &m_prompter;
};
