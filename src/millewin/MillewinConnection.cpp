#include "MillewinConnection.h"

#include "ConnectionString.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace {

QString errorText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text;
}

} // namespace

MillewinConnection::MillewinConnection()
{
    static QAtomicInt counter;
    m_name = QStringLiteral("velk_millewin_%1").arg(counter.fetchAndAddRelaxed(1));
}

MillewinConnection::~MillewinConnection()
{
    close();
}

QString MillewinConnection::scrub(const QString &text) const
{
    // Drivers do not repeat the password, but a message that did must not carry it on.
    QString out = text;
    const QString full = ConnectionString::toOdbc(m_connect);
    for (const QString &source : {m_connect, full}) {
        const QString masked = ConnectionString::masked(source);
        if (masked != source)
            out.replace(source, masked);
    }
    const QString password = ConnectionString::password(m_connect);
    if (password.size() >= 3)
        out.replace(password, ConnectionString::mask());
    return out;
}

bool MillewinConnection::open(const QString &connect, QString *error, int loginTimeoutSeconds)
{
    close();
    m_connect = connect;
    m_timeout = loginTimeoutSeconds;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("il driver ODBC di Qt non è installato");
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    // A data source that does not answer must not hold the program: the driver manager
    // gives up after the login time-out.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds));
    db.setDatabaseName(ConnectionString::qtDatabaseName(ConnectionString::toOdbc(connect)));
    if (!db.open()) {
        if (error)
            *error = scrub(errorText(db.lastError()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    return true;
}

bool MillewinConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

bool MillewinConnection::ensureOpen(QString *error)
{
    if (isOpen())
        return true;
    if (m_connect.isEmpty()) {
        if (error)
            *error = QStringLiteral("nessuna connessione a Millewin configurata");
        return false;
    }
    return open(m_connect, error, m_timeout);
}

void MillewinConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<QSqlQuery> MillewinConnection::execute(const QString &sql, const QVariantList &values,
                                                       QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("connessione a Millewin non aperta");
        return nullptr;
    }
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name, false));
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        if (error)
            *error = scrub(errorText(query->lastError()));
        return nullptr;
    }
    // Qt has no statement time-out of its own: the driver's statement takes it.
    if (m_statementTimeout > 0) {
        const QVariant handle = query->result()->handle();
        if (handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
            if (SQLHANDLE statement = *static_cast<const SQLHANDLE *>(handle.constData()))
                SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_statementTimeout)), 0);
        }
    }
    for (const QVariant &v : values)
        query->addBindValue(v);
    if (!query->exec()) {
        if (error)
            *error = scrub(errorText(query->lastError()));
        return nullptr;
    }
    return query;
}

bool MillewinConnection::transaction(QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("connessione a Millewin non aperta");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction()) {
        if (error)
            *error = scrub(errorText(db.lastError()));
        return false;
    }
    return true;
}

bool MillewinConnection::commit(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.commit()) {
        if (error)
            *error = scrub(errorText(db.lastError()));
        db.rollback();
        return false;
    }
    return true;
}

void MillewinConnection::rollback()
{
    if (isOpen())
        QSqlDatabase::database(m_name, false).rollback();
}
