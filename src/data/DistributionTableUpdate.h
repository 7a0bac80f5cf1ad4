#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;
class ServiceDb;

/// The practice's distribution tables against the factory ones. Tables that are exactly
/// the factory tables of an earlier version were never edited by the practice, and can
/// take the current factory tables; tables the practice changed are never touched.
class DistributionTableUpdate {
public:
    enum class State {
        Current, ///< the current factory tables
        Earlier, ///< exactly the factory tables of an earlier version
        Edited,  ///< tables of the practice's own (or unreadable)
    };

    /// SHA-256 (hex) of the sixteen tables as `db` holds them: each table by name, its
    /// rows in dose order, the dose in its shortest form and the day codes. Empty when a
    /// table cannot be read.
    static QString fingerprint(Database &db, QString *error = nullptr);
    /// The fingerprints of the factory tables of every version, oldest first; the last
    /// is the current one.
    static QStringList factoryVersions();
    static State state(Database &db, QString *error = nullptr);

    /// True when the practice answered No to the update of exactly these tables.
    static bool declined(Database &db);
    /// Remembers the answer No for the tables `db` holds now (a later factory version asks again).
    static bool setDeclined(Database &db, QString *error = nullptr);

    /// "service-AAAA-MM-GG-hhmmss.db" in the "backup" folder beside the service database.
    static QString backupPath(const QString &servicePath, const QDateTime &when);
    /// Copies the service database to `backup` (a new file, owner-only) and then puts the
    /// current factory tables in place of the sixteen tables, in one transaction: either
    /// every table is the factory one, or nothing has changed.
    static bool update(ServiceDb &service, const QString &backup, QString *error = nullptr);

    /// The start-up question.
    static QString question();
};
