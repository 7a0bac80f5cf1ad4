#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

/// Adds many rows to one table through prepared INSERT statements that carry several
/// rows each: one round trip for a whole batch on PostgreSQL, fewer statement runs on
/// SQLite. Run it inside a transaction. Rows are written in the order they are added;
/// `flush` writes what is still buffered.
class BatchInsert {
public:
    BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                int rowsPerStatement = 64);

    /// False (with the driver's text) when the statement could not be prepared.
    bool isValid(QString *error = nullptr) const;
    /// Buffers a row, one value for each column, and writes the batch once it is full.
    bool add(const QVariantList &row, QString *error = nullptr);
    /// Writes the buffered rows.
    bool flush(QString *error = nullptr);
    /// Rows written so far.
    qint64 written() const { return m_written; }

private:
    QString statement(int rows) const;
    bool write(QSqlQuery &query, int rows, QString *error);

    QSqlDatabase m_db;
    QString m_head;
    QString m_rowMarks;
    int m_columns = 0;
    int m_rowsPerStatement = 1;
    QSqlQuery m_full;
    bool m_prepared = false;
    QString m_prepareError;
    QVariantList m_pending;
    qint64 m_written = 0;
};
