#pragma once

#include "DataFileCheck.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class CompanionLock;
class Database;

/// The archive of patients (`clienti`), readings (`rilievi`) and adverse events
/// (`eventi`): a SQLite file "arc2003.db" or a shared PostgreSQL database.
class ArchiveDb {
public:
    ~ArchiveDb();
    ArchiveDb(const ArchiveDb &) = delete;
    ArchiveDb &operator=(const ArchiveDb &) = delete;

    /// Opens an existing archive (file path or postgresql:// address) and brings its
    /// schema up to date; nothing on failure, with what is wrong in `error` and `problem`.
    /// A file that is not Velk's archive is refused and left as it is; an empty
    /// PostgreSQL database gets the archive's tables. An archive file is held open under
    /// the shared companion lock (CompanionLock) for as long as the object lives.
    static std::unique_ptr<ArchiveDb> open(const QString &location, QString *error = nullptr,
                                           DataFileProblem *problem = nullptr);
    /// As `open`, for a command that only reads: an empty PostgreSQL database is refused
    /// and gets no table.
    static std::unique_ptr<ArchiveDb> openForReading(const QString &location, QString *error = nullptr);
    /// A PostgreSQL archive to be filled in one transaction, left open for the caller to
    /// commit: the tables are made (or brought up to date) and found empty inside that
    /// transaction, under the lock every Velk takes on the archive's tables, so that two
    /// programs never both fill one "empty" archive. Nothing, with the reason, when the
    /// server cannot be reached or the archive holds patients, readings or events.
    static std::unique_ptr<ArchiveDb> claimEmpty(const QString &address, QString *error = nullptr);
    /// Creates a new, empty archive (also `eventi`); a file is made aside and moved into
    /// place complete.
    static std::unique_ptr<ArchiveDb> create(const QString &location, QString *error = nullptr);
    /// Writes a complete empty archive into the new SQLite file `path` (one transaction)
    /// and closes it.
    static bool build(const QString &path, QString *error = nullptr);

    QSqlDatabase db() const;
    Database &database() const { return *m_db; }
    QString location() const;

    /// Fills the stored folding of the names the search uses where it is missing (after
    /// rows were added by a bulk copy, for example); see SchemaManager::refreshSearchKeys.
    bool refreshSearchKeys(QString *error = nullptr);

    /// Makes sure the table `eventi` exists; true when it had to be created.
    bool ensureEventi(QString *error = nullptr);

    /// True while this object holds the archive file's shared companion lock.
    bool holdsCompanionLock() const { return m_lock != nullptr; }

private:
    explicit ArchiveDb(std::unique_ptr<Database> db, std::unique_ptr<CompanionLock> lock = nullptr);
    static std::unique_ptr<ArchiveDb> openArchive(const QString &location, bool makeTables, QString *error,
                                                  DataFileProblem *problem);
    std::unique_ptr<CompanionLock> m_lock; // released after the connection closes
    std::unique_ptr<Database> m_db;
};
