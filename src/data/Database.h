#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QSqlQuery;

/// One open database connection (SQLite file or PostgreSQL), removed when destroyed.
class Database {
public:
    /// How long a SQLite connection waits for another's lock before it gives up.
    static constexpr int kBusyTimeoutMs = 5000;

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    /// Opens a SQLite file; with `mustExist` a missing file is an error, not a new file.
    static std::unique_ptr<Database> openSqlite(const QString &path, bool mustExist,
                                                QString *error = nullptr);
    /// Opens a PostgreSQL database from "postgresql://user@host:port/dbname". The
    /// password is never part of the address: libpq takes it from ~/.pgpass.
    static std::unique_ptr<Database> openPostgres(const QString &url, QString *error = nullptr);
    /// Opens either kind from a location: a postgresql:// address or a file path.
    static std::unique_ptr<Database> openLocation(const QString &location, bool mustExist,
                                                  QString *error = nullptr);
    static bool isPostgresUrl(const QString &location);
    /// True for a postgresql:// address that carries a password: in its user part, or as a
    /// parameter of its query that holds a secret or names where one is kept
    /// ("?password=", "sslpassword", "passfile"...).
    static bool hasPassword(const QString &location);
    /// The address without its password and without those parameters (other locations
    /// as they are): what may be stored, shown or logged.
    static QString withoutPassword(const QString &location);

    QSqlDatabase db() const;
    const SqlDialect &dialect() const { return m_dialect; }
    QString location() const { return m_location; }
    QString connectionName() const { return m_connection; }

    /// True when a table of exactly this name exists (case-sensitive).
    bool hasTable(const QString &name) const;
    /// Runs one statement with bound values; false (and the driver's text) on failure.
    bool exec(const QString &sql, const QVariantList &values = {}, QString *error = nullptr);
    /// The first column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    /// Runs a query the program asks again and again (loading a patient) and calls `row`
    /// with the query standing on each row in turn. The statement is prepared once for
    /// the life of the connection: no parsing and planning each time and, on PostgreSQL,
    /// no PREPARE and DEALLOCATE round trips. A statement the server no longer accepts
    /// (the table changed under it) is prepared again once. False, with the driver's
    /// text, on failure.
    bool select(const QString &sql, const QVariantList &values, const std::function<void(const QSqlQuery &)> &row,
                QString *error = nullptr);

    /// A text that changes whenever anything may have been written to the database since
    /// it was last taken, by this connection or any other: SQLite's data version and this
    /// connection's count of changes, PostgreSQL's snapshot of running and finished
    /// transactions. Equal texts mean the same contents; empty when it cannot be told.
    QString changeStamp() const;

    /// PostgreSQL: the connection to the server is lost (the server went away under a
    /// statement, or could not be reached again). Reads the client library's state: no
    /// round trip. Always false on SQLite.
    bool connectionLost() const;
    /// Told when the connection is found lost (`connected` false, with the reason) and
    /// when it has been made again.
    using ConnectionWatcher = std::function<void(bool connected, const QString &detail)>;
    void setConnectionWatcher(ConnectionWatcher watcher) { m_watcher = std::move(watcher); }
    /// Looks at the connection's state now and tells the watcher of a change (no round trip).
    void checkConnection() const;

private:
    Database(const QString &connection, const QString &location, SqlDialect dialect);
    struct Prepared;
    QString m_connection;
    QString m_location;
    SqlDialect m_dialect;
    /// After a lost connection, the next use connects again (at most once a second while
    /// the server stays away).
    void revive() const;
    mutable QHash<QString, std::shared_ptr<Prepared>> m_prepared;
    ConnectionWatcher m_watcher;
    mutable bool m_lost = false;
    mutable int m_stepping = 0; ///< statements of `select` being stepped: no reconnection then
    mutable qint64 m_lastAttempt = 0;
};
