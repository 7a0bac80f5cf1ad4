#include "Database.h"

#include "SqliteFunctions.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

#include <QFile>

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("velk_%1").arg(counter.fetchAndAddRelaxed(1));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

Database::Database(const QString &connection, const QString &location, SqlDialect dialect)
    : m_connection(connection), m_location(location), m_dialect(dialect)
{
}

struct Database::Prepared {
    QSqlQuery query;
    bool inUse = false;
};

Database::~Database()
{
    m_prepared.clear(); // the statements go before their connection
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Database::isPostgresUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"))
        || location.startsWith(QLatin1String("postgres://"));
}

namespace {

// A parameter of the address that carries a secret or says where one is kept:
// "password", "sslpassword", "passfile" and the like.
bool isSecretParameter(const QString &name)
{
    const QString key = name.toLower();
    return key.contains(QLatin1String("pass")) || key.contains(QLatin1String("pwd")) ||
           key.contains(QLatin1String("secret"));
}

} // namespace

bool Database::hasPassword(const QString &location)
{
    if (!isPostgresUrl(location))
        return false;
    const QUrl url(location);
    if (!url.password().isEmpty())
        return true;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems();
    return std::any_of(items.begin(), items.end(), [](const auto &item) { return isSecretParameter(item.first); });
}

QString Database::withoutPassword(const QString &location)
{
    if (!hasPassword(location))
        return location;
    QUrl url(location);
    url.setPassword(QString());
    QUrlQuery query(url);
    for (const auto &item : query.queryItems())
        if (isSecretParameter(item.first))
            query.removeAllQueryItems(item.first);
    url.setQuery(query);
    return url.toString();
}

std::unique_ptr<Database> Database::openLocation(const QString &location, bool mustExist,
                                                 QString *error)
{
    if (isPostgresUrl(location))
        return openPostgres(location, error);
    return openSqlite(location, mustExist, error);
}

std::unique_ptr<Database> Database::openSqlite(const QString &path, bool mustExist, QString *error)
{
    const bool memory = path == QLatin1String(":memory:");
    if (!memory && mustExist && !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("file non trovato: %1").arg(path));
        return nullptr;
    }
    if (!memory && !mustExist && !QFileInfo::exists(path)) {
        // A new database is the user's alone from its first byte: SQLite would make it as
        // the umask says, and its journals take the database's permissions.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const QString name = newConnectionName();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!d.open()) {
            setError(error, d.lastError().text());
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // The search and the ordering of the patient list fold case with our function.
        SqliteFunctions::registerOn(d);
    }
    return std::unique_ptr<Database>(new Database(name, path, SqlDialect(SqlDialect::Kind::Sqlite)));
}

std::unique_ptr<Database> Database::openPostgres(const QString &address, QString *error)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2) {
        setError(error, QStringLiteral("indirizzo PostgreSQL non valido: %1").arg(withoutPassword(address)));
        return nullptr;
    }
    if (hasPassword(address)) {
        // A password in the address would end up in the settings and the log.
        setError(error, QStringLiteral("l'indirizzo non deve contenere la password: usare ~/.pgpass"));
        return nullptr;
    }
    const QString name = newConnectionName();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        d.setHostName(url.host());
        d.setPort(url.port(5432));
        d.setDatabaseName(url.path().mid(1));
        if (!url.userName().isEmpty())
            d.setUserName(url.userName());
        d.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (!d.open()) {
            setError(error, d.lastError().text());
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
        // Statements are prepared once and run many times (`select`); planned afresh for
        // each run's values, the search's LIKE prefix keeps its index.
        QSqlQuery(d).exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    }
    return std::unique_ptr<Database>(
        new Database(name, address, SqlDialect(SqlDialect::Kind::Postgres)));
}

QSqlDatabase Database::db() const
{
    if (m_dialect.isPostgres())
        revive();
    return QSqlDatabase::database(m_connection, false);
}

namespace {

// The libpq connection under Qt's driver; nothing when the driver holds none (closed).
PGconn *pgConnection(const QSqlDatabase &d)
{
    if (!d.driver())
        return nullptr;
    const QVariant handle = d.driver()->handle();
    // PGconn is a typedef of struct pg_conn: the driver's type carries either name.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

bool Database::connectionLost() const
{
    if (!m_dialect.isPostgres())
        return false;
    checkConnection();
    return m_lost;
}

void Database::checkConnection() const
{
    if (!m_dialect.isPostgres() || m_lost)
        return;
    const QSqlDatabase d = QSqlDatabase::database(m_connection, false);
    PGconn *connection = pgConnection(d);
    if (d.isOpen() && connection && PQstatus(connection) == CONNECTION_OK)
        return;
    m_lost = true;
    if (m_watcher) {
        QString detail =
            connection ? QString::fromLocal8Bit(PQerrorMessage(connection)).trimmed() : QString();
        m_watcher(false, detail.isEmpty() ? QStringLiteral("connessione chiusa") : detail);
    }
}

void Database::revive() const
{
    checkConnection();
    if (!m_lost || m_stepping > 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastAttempt != 0 && now - m_lastAttempt < 1000)
        return; // the server was away a moment ago: one attempt per action is enough
    m_lastAttempt = now;
    // The statements belong to the old connection.
    m_prepared.clear();
    QSqlDatabase d = QSqlDatabase::database(m_connection, false);
    d.close();
    if (!d.open())
        return;
    QSqlQuery(d).exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    m_lost = false;
    m_lastAttempt = 0;
    if (m_watcher)
        m_watcher(true, m_location);
}

QString Database::changeStamp() const
{
    const QSqlDatabase d = db();
    QSqlQuery q(d);
    if (m_dialect.isPostgres()) {
        // The snapshot lists the newest transaction begun and those still running: a
        // commit anywhere since changes it.
        if (!q.exec(QStringLiteral("SELECT txid_current_snapshot()::text")) || !q.next())
            return {};
        return m_connection + QLatin1Char(':') + q.value(0).toString();
    }
    const QVariant handle = d.driver() ? d.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(m_connection)
        .arg(q.value(0).toLongLong())
        .arg(sqlite3_total_changes64(sqlite));
}

bool Database::hasTable(const QString &name) const
{
    return db().tables(QSql::Tables).contains(name, Qt::CaseSensitive);
}

bool Database::exec(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db());
    if (values.isEmpty()) {
        // Statements without values run as they are: PostgreSQL cannot prepare DDL.
        if (!q.exec(sql)) {
            setError(error, q.lastError().text());
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        setError(error, q.lastError().text());
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!q.prepare(sql))
        return {};
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

bool Database::select(const QString &sql, const QVariantList &values,
                      const std::function<void(const QSqlQuery &)> &row, QString *error)
{
    if (m_dialect.isPostgres())
        revive(); // before a stored statement is taken: a new connection drops them all
    std::shared_ptr<Prepared> statement = m_prepared.value(sql);
    // A statement already stepping (a nested use of the same query) gets a copy of its own.
    const bool reuse = statement && !statement->inUse;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!reuse || attempt > 0) {
            auto fresh = std::make_shared<Prepared>(Prepared{QSqlQuery(db()), false});
            if (!fresh->query.prepare(sql)) {
                // A connection that could not be made again gives no text of its own: an
                // empty error would pass for a query that found nothing.
                const QString text = fresh->query.lastError().text().trimmed();
                setError(error, text.isEmpty() ? QStringLiteral("connessione al database non aperta") : text);
                return false;
            }
            if (!statement || !statement->inUse)
                m_prepared.insert(sql, fresh);
            statement = fresh;
        }
        QSqlQuery &q = statement->query;
        q.setForwardOnly(true);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            setError(error, q.lastError().text());
            q.finish();
            if (reuse && attempt == 0)
                continue; // prepared against a table that has changed since: once more
            return false;
        }
        statement->inUse = true;
        ++m_stepping;
        while (q.next())
            row(q);
        --m_stepping;
        statement->inUse = false;
        const bool ok = !q.lastError().isValid();
        if (!ok)
            setError(error, q.lastError().text());
        // Done with it: SQLite lets go of its read lock, the next run starts afresh.
        q.finish();
        return ok;
    }
    return false;
}
