#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class Database;
struct pg_conn;
struct pg_result;

/// The rows of one statement on a PostgreSQL archive read straight through libpq: a
/// cursor fetched a few thousand rows at a time in binary form. For the registers that
/// read hundreds of thousands of rows: no text written by the server and parsed back, no
/// value of the Qt driver made for every cell. It uses the connection of a `Database`,
/// inside its transaction when one is open (a window's work reads in one), otherwise in
/// a read-only one of its own.
class PgCursor {
public:
    ~PgCursor();
    PgCursor(const PgCursor &) = delete;
    PgCursor &operator=(const PgCursor &) = delete;

    /// Declares the cursor for `sql` with its `$1`, `$2` … bound to `values` (as text);
    /// nothing when `archive` is not PostgreSQL (no error then) or on failure (`error`).
    static std::unique_ptr<PgCursor> open(Database &archive, const QString &sql, const QStringList &values,
                                          QString *error);

    /// The next row; false at the end or on failure (then `failed()`).
    bool next();
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    /// PostgreSQL's type number of a column (25 text, 1043 varchar, 1082 date, 700 real,
    /// 701 double precision, 16 boolean, 23 integer); 0 before the first row.
    unsigned type(int column) const;
    bool isNull(int column) const;
    const char *bytes(int column) const;
    int length(int column) const;
    QString text(int column) const;
    QDate date(int column) const;    ///< of a date column
    double number(int column) const; ///< of a real or double precision column
    bool boolean(int column) const;  ///< of a boolean column

private:
    PgCursor() = default;
    bool fetch();
    pg_conn *m_connection = nullptr;
    pg_result *m_batch = nullptr;
    int m_row = -1;
    int m_rows = 0;
    bool m_ownTransaction = false;
    bool m_end = false;
    QString m_error;
};
