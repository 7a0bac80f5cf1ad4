#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

/// The rollback journal ("arc2003.db-journal") and the write-ahead log ("-wal", with its
/// "-shm") that SQLite leaves beside a database when a write is cut short. SQLite applies
/// them when it next opens the file, whatever file is there by then: after a backup copy
/// was put in the archive's place by hand, the journal of the old archive would be rolled
/// into the copy and damage it.
///
/// A journal's age cannot tell: a write cut short leaves a journal older than the
/// database it must repair. What tells is its content. A journal that must be applied
/// holds the first page of the database as it was when the write began, with its change
/// counter; the database has that counter still, or one more if the write had reached the
/// first page. A journal whose first page has another counter (or another page size) was
/// written for another file. A WAL beside a database kept without one (Velk's databases
/// never use one) is another file's too. Anything that cannot be told (no first page in
/// the journal) is left to SQLite.
namespace StaleJournal {

/// The files beside `database` written for another database; empty when there are none.
QStringList foreign(const QString &database);

/// Moves each file of `files` out of SQLite's way, to "<name>.scartato-YYYY-MM-DD-HHMMSS"
/// beside it (kept, never deleted); the new names, in order. A file that cannot be moved
/// is left out of the answer, and `error` says why.
QStringList setAside(const QStringList &files, const QDateTime &now, QString *error = nullptr);

/// What the doctor reads when files were set aside at start-up: each file and its new name.
QString message(const QStringList &files, const QStringList &newNames);

} // namespace StaleJournal
