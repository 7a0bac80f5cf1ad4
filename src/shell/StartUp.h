#pragma once

#include <QString>

class AccessDialogs;
class CuePlayer;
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

    /// The windows of the users and the password (by default, questions of the
    /// prompter), and the cues they play.
    void setAccessDialogs(AccessDialogs *dialogs) { m_accessDialogs = dialogs; }
    void setCues(CuePlayer *cues) { m_cues = cues; }

    /// The refusal of a data folder Velk cannot write.
    static QString notWritableMessage(const QString &folder);

private:
    /// The service database, then the archive (where it lives: ArchiveLocation).
    bool openDatabases(bool firstStart);
    void readConfiguration();
    /// The users and the access password; false when the program must end.
    bool establishUsers();
    /// Journal and WAL files beside the archive that were written for another file (a
    /// backup copy put in its place by hand) are set aside before SQLite would apply them.
    void setAsideForeignJournals();
    /// Offers the current factory distribution tables to a practice that still has an
    /// earlier version of them, untouched.
    void offerTableUpdate();
    /// Shows a refusal that ends the program, with its trace in the log and on stderr.
    void refuse(const QString &text);

    Session &m_session;
    Prompter &m_prompter;
    AccessDialogs *m_accessDialogs = nullptr;
    CuePlayer *m_cues = nullptr;
};
