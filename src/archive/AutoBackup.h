#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DiagnosticLog;
class Prompter;
class Settings;

/// The copies Velk makes by itself: on a clean exit, at most once a day, a checked copy
/// of a SQLite archive into the data folder's "backup" folder, keeping the latest few.
class AutoBackup {
public:
    /// How many copies are kept when the settings say nothing.
    static constexpr int defaultCopies = 10;
    /// The longest an exit waits for its copy.
    static constexpr int timeLimitMs = 30000;

    struct Outcome {
        enum class Kind { Off, NotSqlite, NotDue, Done, Failed };
        Kind kind = Kind::Off;
        QString file;     ///< the copy written (Done) or due (Failed)
        QString error;    ///< why it failed
        int removed = 0;  ///< older copies removed
    };

    /// The settings: section "backup", key "copie_automatiche" (0 turns the copies off).
    static int copies(const Settings &settings);
    /// "arc2003-auto-YYYY-MM-DD.db"
    static QString fileName(const QDate &day);
    /// The automatic copies in `folder`, oldest first.
    static QStringList existing(const QString &folder);

    /// Writes the copy of `day` of the archive at `location` unless there is one, then
    /// removes the oldest copies beyond `keep`.
    static Outcome run(const QString &location, const QString &dataFolder, const QDate &day, int keep,
                       int timeLimit = timeLimitMs);

    /// What an exit does: the copy as the settings say, a line in the log, and a failure
    /// shown to the doctor once a day however often it happens.
    static Outcome onExit(const QString &location, const QString &dataFolder, const QDate &day, Settings &settings,
                          DiagnosticLog &log, Prompter &prompter);
};
