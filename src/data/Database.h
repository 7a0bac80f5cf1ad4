#pragma once

#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

/// One open database connection (SQLite file or PostgreSQL), removed when destroyed.
class Database {
public:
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

private:
    Database(const QString &connection, const QString &location, SqlDialect dialect);
    QString m_connection;
    QString m_location;
    SqlDialect m_dialect;
};
