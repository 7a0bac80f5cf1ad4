#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <sqlite3.h>

/// A SQLite connection through the bare C API, the baseline of the benchmarks: the
/// same statements as Velk runs, their values read straight from the columns.
class BareSqlite {
public:
    ~BareSqlite();
    /// Opens a file with Velk's SQL functions (the statements use them).
    bool open(const QString &path, QString *error = nullptr);
    /// Prepares, binds (texts, numbers, yes/no, dates as ISO text), steps through every
    /// row calling `row`, finalizes.
    bool query(const QString &sql, const QVariantList &values, const std::function<void(sqlite3_stmt *)> &row);
    /// Runs statements without values.
    bool exec(const char *sql);
    QString error() const { return m_error; }
    sqlite3 *handle() const { return m_db; }

    static QString text(sqlite3_stmt *s, int column);
    static QDate date(sqlite3_stmt *s, int column);

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};
