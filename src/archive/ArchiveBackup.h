#pragma once

#include <QDate>
#include <QString>

class Prompter;
class TaskControl;
class WorkRunner;

/// Checked copies of the archive. A SQLite archive is copied with SQLite's online backup
/// while it stays open (a consistent picture of one moment, whatever the other connections
/// do), the copy is checked, and only then does it take the name asked for. A PostgreSQL
/// archive is copied with `pg_dump`.
class ArchiveBackup {
public:
    /// "arc2003-YYYY-MM-DD.db" (".dump" for a PostgreSQL archive).
    static QString defaultFileName(const QDate &day, bool postgres = false);
    /// The "backup" folder of a data folder.
    static QString folder(const QString &dataFolder);

    /// Copies the SQLite archive `source` into `destination`, replacing a file of that name
    /// only once the copy is complete and checked; nothing is left behind on failure. With
    /// `timeLimitMs`, a copy that takes longer is given up. `control`, when given, is told
    /// how far the copy has gone; a stop asked of it ends the copy like a failure, with
    /// nothing written.
    static bool copySqlite(const QString &source, const QString &destination, QString *error = nullptr,
                           int timeLimitMs = 0, TaskControl *control = nullptr);
    /// Writes the PostgreSQL archive at `address` into `destination` with pg_dump (custom
    /// format, for pg_restore), replacing it only once the dump is complete and listed
    /// back by pg_restore. A stop asked of `control` ends pg_dump, with nothing written.
    static bool dumpPostgres(const QString &address, const QString &destination, QString *error = nullptr,
                             TaskControl *control = nullptr);
    /// The pg_dump program found on this computer, or empty.
    static QString pgDumpProgram();

    /// Opens a SQLite file on its own connection, read only, and checks it: the engine's
    /// integrity check, and the archive's tables readable.
    static bool checkSqliteFile(const QString &path, QString *error = nullptr);
    /// Puts `from` in the place of `to` in one step (the old `to`, if any, is gone only
    /// when the new one is there), with both written to disk first.
    static bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);
    /// A free name beside `path` for a file that becomes `path` when complete.
    static QString temporaryBeside(const QString &path);

    /// The text of a successful copy.
    static QString doneMessage(const QString &path, qint64 size);

    /// The text of a copy the doctor stopped.
    static QString stoppedMessage();

    /// "backup archivio": asks where, copies the archive in use (`location`, a file or a
    /// postgresql:// address) through `runner` (on the calling thread without one) and
    /// says how it went.
    static void backupArchivio(Prompter &prompter, const QString &location, const QString &dataFolder,
                               const QDate &today, WorkRunner *runner = nullptr);
};
