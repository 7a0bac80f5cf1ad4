#pragma once

#include <QString>
#include <QtGlobal>

class Database;

/// Which of Velk's two databases a file should be.
enum class DataFileKind { Archive, Service };

/// Why a database cannot be used, as the messages at start-up tell it apart.
enum class DataFileProblem {
    None,
    Missing,    ///< no such file
    NotVelk,    ///< a file that is not this Velk database: left as it is, never adopted
    Damaged,    ///< Velk's database, damaged (truncated, unreadable pages)
    Unreadable, ///< the file cannot be read at all (permissions, a folder)
};

/// What a look at a database file found, before SQLite is let near it.
struct DataFileVerdict {
    DataFileProblem problem = DataFileProblem::None;
    bool marked = false; ///< carries Velk's mark for its kind (SQLite's application_id)
    int userVersion = 0; ///< the schema version in the file's header
    QString detail;      ///< what is wrong, in the words of the messages ("è vuoto (0 byte)")
};

/// Tells Velk's database files from everything else. The files Velk makes carry its mark in
/// the SQLite header (`application_id`, one value for the archive and one for the service
/// database) and the schema version (`user_version`); a file of an earlier Velk has no mark
/// and is known by its tables. Nothing here writes to the file.
namespace DataFileCheck {

/// "VLKA" and "VLKS" in the header.
constexpr quint32 archiveId = 0x564C4B41;
constexpr quint32 serviceId = 0x564C4B53;
quint32 applicationId(DataFileKind kind);

/// Reads the header of the file at `path`: empty, not a database, shorter than its header
/// says, marked by another program or as Velk's other database. An unmarked SQLite file
/// passes, to be judged by its tables once open (`checkTables`).
DataFileVerdict inspect(const QString &path, DataFileKind kind);

/// Whether an open database holds the tables of its kind (`clienti` and `rilievi`;
/// `messaggi`). Reads the schema only. For a SQLite database with no table at all or with
/// tables of another program the problem is NotVelk; a schema that cannot be read is
/// Damaged, with the driver's text.
DataFileVerdict checkTables(Database &db, DataFileKind kind);

/// Writes Velk's mark and the schema version into an open SQLite database (nothing on
/// PostgreSQL); false when the file cannot be written.
bool mark(Database &db, DataFileKind kind, int version, QString *error = nullptr);

} // namespace DataFileCheck
