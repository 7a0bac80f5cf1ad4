#pragma once

#include <QString>
#include <functional>
#include <vector>

class Database;

/// Numbered schema migrations. Each database keeps the number of the last migration it
/// received in the table `velk_schema`; opening runs the ones it lacks, in order, each
/// in its own transaction. A shipped migration is never edited: changes are new ones.
class SchemaManager {
public:
    using Migration = std::function<bool(Database &, QString *error)>;

    enum class Kind { Archive, Service };

    /// The migrations of one kind of database.
    static const std::vector<Migration> &migrations(Kind kind);

    /// Brings `db` up to the last migration of its kind, each migration in a transaction
    /// of its own (or all in the caller's, with `callerTransaction`), and gives a SQLite
    /// file Velk's mark.
    static bool migrate(Database &db, Kind kind, QString *error = nullptr, bool callerTransaction = false);
    /// Makes every table of a new, empty database and its mark, inside the transaction
    /// the caller holds: a new file is all there or not at all.
    static bool createSchema(Database &db, Kind kind, QString *error = nullptr);
    /// The migration number recorded in `db` (0 for a database that has none).
    static int version(const Database &db);

    /// Creates `eventi` when the archive has no table of exactly that name.
    /// Returns true when it was created.
    static bool ensureEventi(Database &db, QString *error = nullptr);

    /// Fills the stored foldings of the names (`completo_fold`, `cognome_fold`,
    /// `nome_fold`; SQLite only) where they are missing: rows written by another program,
    /// copied from PostgreSQL, or renamed since. The patient list finds and orders such
    /// rows all the same, more slowly.
    static bool refreshSearchKeys(Database &db, QString *error = nullptr);

    /// The names of the sixteen distribution tables.
    static const QStringList &distributionTables();
    /// Every service table, in the order they are opened at start-up.
    static const QStringList &serviceTables();
    /// Inserts the factory rows of `table` from ":/factory/<table>.csv"; true, doing
    /// nothing, when Velk ships none for it.
    static bool loadFactoryTable(Database &db, const QString &table, QString *error = nullptr);
};
