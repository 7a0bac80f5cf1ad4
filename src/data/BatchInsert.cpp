#include "BatchInsert.h"

#include <QSqlDriver>
#include <QSqlError>

BatchInsert::BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                         int rowsPerStatement)
    : m_db(db), m_columns(int(columns.size())), m_rowsPerStatement(qMax(1, rowsPerStatement)), m_full(db)
{
    QStringList names;
    for (const QString &c : columns)
        names << db.driver()->escapeIdentifier(c, QSqlDriver::FieldName);
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(QStringLiteral(", ")));
    QStringList marks(m_columns, QStringLiteral("?"));
    m_rowMarks = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    m_prepared = m_full.prepare(statement(m_rowsPerStatement));
    if (!m_prepared)
        m_prepareError = m_full.lastError().text();
    m_pending.reserve(qsizetype(m_columns) * m_rowsPerStatement);
}

QString BatchInsert::statement(int rows) const
{
    QString sql = m_head;
    sql.reserve(m_head.size() + rows * (m_rowMarks.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QStringLiteral(", ");
        sql += m_rowMarks;
    }
    return sql;
}

bool BatchInsert::isValid(QString *error) const
{
    if (!m_prepared && error)
        *error = m_prepareError;
    return m_prepared;
}

bool BatchInsert::add(const QVariantList &row, QString *error)
{
    if (!isValid(error))
        return false;
    Q_ASSERT(row.size() == m_columns);
    m_pending.append(row);
    if (m_pending.size() < qsizetype(m_columns) * m_rowsPerStatement)
        return true;
    return write(m_full, m_rowsPerStatement, error);
}

bool BatchInsert::flush(QString *error)
{
    if (m_pending.isEmpty())
        return true;
    if (!isValid(error))
        return false;
    const int rows = int(m_pending.size() / m_columns);
    QSqlQuery tail(m_db);
    if (!tail.prepare(statement(rows))) {
        if (error)
            *error = tail.lastError().text();
        return false;
    }
    return write(tail, rows, error);
}

bool BatchInsert::write(QSqlQuery &query, int rows, QString *error)
{
    for (int i = 0; i < rows * m_columns; ++i)
        query.bindValue(i, m_pending.at(i));
    const bool ok = query.exec();
    if (!ok && error)
        *error = query.lastError().text();
    m_pending.clear();
    if (ok)
        m_written += rows;
    return ok;
}
