#pragma once

#include <QString>
#include <QStringList>

class Prompter;
class Session;

/// Start-up step 17 for a data folder without its databases: a first start makes them
/// all or nothing, a first start cut short is completed, and a folder that Velk has
/// worked in but that lost both databases is refused instead of starting an empty
/// practice. Runs before anything of this start is written into the folder's databases.
class FirstStart {
public:
    enum class Outcome {
        NotNeeded, ///< the databases are there (or one is missing: the opening says so)
        Created,   ///< a first start made both
        End,       ///< the program must stop; the reason was shown and logged
    };

    FirstStart(Session &session, Prompter &prompter) : m_session(session), m_prompter(prompter) {}

    Outcome run();

    /// What shows that Velk has worked in `folder`: its log of a start that went through,
    /// the main window's place in a settings file kept in the folder, backup copies or
    /// the compaction's file. The names found, for the message.
    static QStringList traces(const QString &folder, const QString &settingsPath);
    /// The refusal of a used folder that has lost both databases.
    static QString lostDatabasesMessage(const QString &folder, const QStringList &traces);

private:
    Outcome fail(const QString &text);

    Session &m_session;
    Prompter &m_prompter;
};
