#include "PgCursor.h"

#include "Database.h"

#include <QSqlDriver>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace {

const char *const kName = "velk_lettura";

PGconn *handleOf(Database &archive)
{
    const QSqlDatabase db = archive.db();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

bool command(PGconn *connection, const char *sql)
{
    PGresult *r = PQexec(connection, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

} // namespace

std::unique_ptr<PgCursor> PgCursor::open(Database &archive, const QString &sql, const QStringList &values,
                                         QString *error)
{
    if (!archive.dialect().isPostgres())
        return nullptr;
    PGconn *connection = handleOf(archive);
    if (!connection)
        return nullptr;
    std::unique_ptr<PgCursor> cursor(new PgCursor);
    cursor->m_connection = connection;
    // The driver may not have taken the end of a query read to its last row: the rest of
    // its results are taken now (a query read to the end has nothing more to give).
    if (PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        while (PGresult *pending = PQgetResult(connection))
            PQclear(pending);
    // A cursor lives in a transaction.
    const PGTransactionStatusType status = PQtransactionStatus(connection);
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS) {
        if (error)
            *error = QStringLiteral("connessione al server occupata o interrotta");
        return nullptr;
    }
    if (status == PQTRANS_IDLE) {
        if (!command(connection, "BEGIN READ ONLY")) {
            if (error)
                *error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
            return nullptr;
        }
        cursor->m_ownTransaction = true;
    }
    QList<QByteArray> texts;
    std::vector<const char *> params;
    for (const QString &v : values)
        texts << v.toUtf8();
    for (const QByteArray &t : texts)
        params.push_back(t.constData());
    const QByteArray declare =
        QByteArray("DECLARE ") + kName + " BINARY NO SCROLL CURSOR FOR " + sql.toUtf8();
    PGresult *r = PQexecParams(connection, declare.constData(), int(params.size()), nullptr, params.data(),
                               nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        // The destructor ends the transaction (or the caller's, now failed, is theirs).
        cursor->m_end = true;
        return nullptr;
    }
    return cursor;
}

PgCursor::~PgCursor()
{
    if (m_batch)
        PQclear(m_batch);
    if (!m_connection)
        return;
    const bool inFailedTransaction = PQtransactionStatus(m_connection) == PQTRANS_INERROR;
    if (!inFailedTransaction)
        command(m_connection, QByteArray(QByteArray("CLOSE ") + kName).constData());
    if (m_ownTransaction)
        command(m_connection, inFailedTransaction ? "ROLLBACK" : "COMMIT");
}

bool PgCursor::fetch()
{
    if (m_batch)
        PQclear(m_batch);
    m_batch = PQexec(m_connection, QByteArray(QByteArray("FETCH FORWARD 20000 FROM ") + kName).constData());
    if (PQresultStatus(m_batch) != PGRES_TUPLES_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("lettura dal server non riuscita");
        m_end = true;
        return false;
    }
    m_rows = PQntuples(m_batch);
    m_row = -1;
    if (m_rows == 0)
        m_end = true;
    return m_rows > 0;
}

bool PgCursor::next()
{
    if (m_end)
        return false;
    if (m_batch && m_row + 1 < m_rows) {
        ++m_row;
        return true;
    }
    if (!fetch())
        return false;
    m_row = 0;
    return true;
}

unsigned PgCursor::type(int column) const
{
    return m_batch ? PQftype(m_batch, column) : 0;
}

bool PgCursor::isNull(int column) const
{
    return PQgetisnull(m_batch, m_row, column) != 0;
}

const char *PgCursor::bytes(int column) const
{
    return PQgetvalue(m_batch, m_row, column);
}

int PgCursor::length(int column) const
{
    return PQgetlength(m_batch, m_row, column);
}

QString PgCursor::text(int column) const
{
    return isNull(column) ? QString() : QString::fromUtf8(bytes(column), length(column));
}

QDate PgCursor::date(int column) const
{
    // Days from 1 January 2000.
    static const QDate epoch(2000, 1, 1);
    return isNull(column) ? QDate() : epoch.addDays(qint32(bigEndian32(bytes(column))));
}

double PgCursor::number(int column) const
{
    if (isNull(column))
        return 0;
    const char *p = bytes(column);
    if (length(column) == 4) {
        const quint32 bits = bigEndian32(p);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return double(v);
    }
    const quint64 bits = (quint64(bigEndian32(p)) << 32) | bigEndian32(p + 4);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool PgCursor::boolean(int column) const
{
    return !isNull(column) && *bytes(column) != 0;
}
