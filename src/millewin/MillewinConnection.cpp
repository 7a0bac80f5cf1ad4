#include "MillewinConnection.h"

#include "ConnectionString.h"
#include "FailureReport.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace {

const QString kWhere = QStringLiteral("millewin:connessione");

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

SQLHANDLE odbcHandle(const QVariant &handle)
{
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE *>(handle.constData());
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

bool MillewinConnection::driverSaysDead() const
{
    if (!isOpen())
        return true;
    const SQLHANDLE dbc = odbcHandle(QSqlDatabase::database(m_name, false).driver()->handle());
    if (!dbc)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(r) && dead == SQL_CD_TRUE;
}

bool MillewinConnection::linkLost()
{
    if (driverSaysDead())
        return true;
    // Inside a transaction a refused statement spoils what follows: only the driver's
    // word counts there.
    if (m_inTransaction)
        return false;
    QString ignored;
    return run(QStringLiteral("SELECT 1"), {}, &ignored) == nullptr;
}

bool MillewinConnection::ensureOpen(QString *error)
{
    if (isOpen() && !driverSaysDead())
        return true;
    if (m_inTransaction) {
        if (error)
            *error = QStringLiteral("collegamento a Millewin interrotto");
        m_lastFailure = Failure::Unreachable;
        return false;
    }
    if (!reopen(true, error)) {
        m_lastFailure = Failure::Unreachable;
        return false;
    }
    return true;
}

bool MillewinConnection::reopen(bool forced, QString *error)
{
    if (m_connect.isEmpty()) {
        if (error)
            *error = QStringLiteral("nessuna connessione a Millewin configurata");
        return false;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!forced && m_reopenFailedAt != 0 && now - m_reopenFailedAt < qint64(kReopenPauseSeconds) * 1000) {
        if (error)
            *error = m_reopenError;
        return false;
    }
    const bool wasLost = m_reopenFailedAt != 0 || QSqlDatabase::contains(m_name);
    QString e;
    if (open(m_connect, &e, m_timeout)) {
        if (wasLost)
            FailureReport::trace(m_log, kWhere, QStringLiteral("collegamento a Millewin ristabilito"));
        m_reopenFailedAt = 0;
        m_reopenError.clear();
        return true;
    }
    m_reopenFailedAt = now;
    m_reopenError = QStringLiteral("Millewin non raggiungibile: ") + e;
    FailureReport::trace(m_log, kWhere, QStringLiteral("nuovo collegamento a Millewin non riuscito: ") + e);
    if (error)
        *error = m_reopenError;
    return false;
}

void MillewinConnection::close()
{
    m_inTransaction = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<QSqlQuery> MillewinConnection::run(const QString &sql, const QVariantList &values,
                                                   QString *error)
{
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name, false));
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        if (error)
            *error = scrub(errorText(query->lastError()));
        return nullptr;
    }
    // Qt has no statement time-out of its own: the driver's statement takes it.
    if (m_statementTimeout > 0) {
        if (SQLHANDLE statement = odbcHandle(query->result()->handle()))
            SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_statementTimeout)), 0);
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

void MillewinConnection::succeeded()
{
    m_lastFailure = Failure::None;
    if (m_onSuccess)
        m_onSuccess();
}

std::unique_ptr<QSqlQuery> MillewinConnection::execute(const QString &sql, const QVariantList &values,
                                                       QString *error)
{
    m_lastFailure = Failure::None;
    QString e;
    if (!isOpen()) {
        if (m_inTransaction || !reopen(false, &e)) {
            if (error)
                *error = e.isEmpty() ? QStringLiteral("connessione a Millewin non aperta") : e;
            m_lastFailure = Failure::Unreachable;
            return nullptr;
        }
    }
    QElapsedTimer timer;
    timer.start();
    auto query = run(sql, values, &e);
    if (query) {
        if (!m_inTransaction)
            succeeded();
        return query;
    }
    // A statement that ran its whole time-out met a server that does not answer.
    const bool timedOut =
        m_statementTimeout > 0 && timer.elapsed() >= qint64(m_statementTimeout) * 1000 - 250;
    if (timedOut) {
        m_lastFailure = Failure::Unreachable;
        FailureReport::trace(m_log, kWhere,
                             QStringLiteral("Millewin non risponde entro il tempo massimo: ") + e);
    } else if (linkLost()) {
        FailureReport::trace(m_log, kWhere, QStringLiteral("collegamento a Millewin interrotto: ") + e);
        m_lastFailure = Failure::Unreachable;
        // Once more on a new connection; a transaction is lost with the old one.
        if (!m_inTransaction) {
            QString again;
            if (reopen(false, &again)) {
                query = run(sql, values, &again);
                if (query) {
                    succeeded();
                    return query;
                }
                m_lastFailure = linkLost() ? Failure::Unreachable : Failure::Statement;
            }
            e = again;
        }
    } else {
        m_lastFailure = Failure::Statement;
    }
    if (error)
        *error = e;
    return nullptr;
}

bool MillewinConnection::transaction(QString *error)
{
    if (!ensureOpen(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction()) {
        if (error)
            *error = scrub(errorText(db.lastError()));
        m_lastFailure = linkLost() ? Failure::Unreachable : Failure::Statement;
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool MillewinConnection::commit(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.commit()) {
        if (error)
            *error = scrub(errorText(db.lastError()));
        m_lastFailure = driverSaysDead() ? Failure::Unreachable : Failure::Statement;
        db.rollback();
        m_inTransaction = false;
        return false;
    }
    m_inTransaction = false;
    succeeded();
    return true;
}

void MillewinConnection::rollback()
{
    if (isOpen())
        QSqlDatabase::database(m_name, false).rollback();
    m_inTransaction = false;
}
