#include "TaskConnection.h"

#include "Database.h"
#include "TaskControl.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

PGconn *pgHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

// SQLite asks now and then, during a statement, whether to go on: a statement started
// after the stop ends at once too.
static int stopAsked(void *control)
{
    return static_cast<TaskControl *>(control)->stopRequested() ? 1 : 0;
}

// The connection's wait for another workstation's lock, as long as its usual timeout, in
// steps short enough for a stop to end it at once.
constexpr int kBusyStepMs = 10;
static int waitUnlessStopped(void *control, int tries)
{
    if (static_cast<TaskControl *>(control)->stopRequested() ||
        tries * kBusyStepMs >= Database::kBusyTimeoutMs)
        return 0;
    QThread::msleep(kBusyStepMs);
    return 1;
}

struct ConnectionInterrupter::Cancel {
    sqlite3 *sqlite = nullptr;
    PGcancel *postgres = nullptr;

    ~Cancel()
    {
        if (sqlite) {
            sqlite3_progress_handler(sqlite, 0, nullptr, nullptr);
            sqlite3_busy_timeout(sqlite, Database::kBusyTimeoutMs);
        }
        if (postgres)
            PQfreeCancel(postgres);
    }
    void interrupt() const
    {
        if (sqlite)
            sqlite3_interrupt(sqlite);
        if (postgres) {
            char buffer[256];
            PQcancel(postgres, buffer, int(sizeof buffer));
        }
    }
};

ConnectionInterrupter::ConnectionInterrupter(Database &database, TaskControl *control)
    : m_cancel(std::make_unique<Cancel>()), m_control(control)
{
    if (!control)
        return;
    const QSqlDatabase db = database.db();
    m_cancel->sqlite = sqliteHandle(db);
    if (m_cancel->sqlite) {
        sqlite3_progress_handler(m_cancel->sqlite, 1000, stopAsked, control);
        sqlite3_busy_handler(m_cancel->sqlite, waitUnlessStopped, control);
    }
    if (PGconn *pg = pgHandle(db))
        m_cancel->postgres = PQgetCancel(pg);
    Cancel *cancel = m_cancel.get();
    m_key = control->addInterrupter([cancel] { cancel->interrupt(); });
}

ConnectionInterrupter::~ConnectionInterrupter()
{
    if (m_control)
        m_control->clearInterrupter(m_key);
}

std::unique_ptr<TaskConnection> TaskConnection::openForReading(const QString &location, TaskControl *control,
                                                               QString *error)
{
    if (location == QLatin1String(":memory:")) {
        if (error)
            *error = QStringLiteral("archivio in memoria: non apribile una seconda volta");
        return nullptr;
    }
    std::unique_ptr<Database> db = Database::openLocation(location, true, error);
    if (!db)
        return nullptr;
    std::unique_ptr<TaskConnection> out(new TaskConnection);
    QSqlQuery q(db->db());
    // One picture of the archive for every query of the work. SQLite's deferred
    // transaction takes its read lock at the first query and keeps it to the end.
    if (!q.exec(db->dialect().isPostgres() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                           : QStringLiteral("BEGIN"))) {
        if (error)
            *error = q.lastError().text();
        return nullptr;
    }
    out->m_db = std::move(db);
    out->m_interrupter = std::make_unique<ConnectionInterrupter>(*out->m_db, control);
    return out;
}

TaskConnection::~TaskConnection()
{
    m_interrupter.reset();
    if (m_db)
        QSqlQuery(m_db->db()).exec(QStringLiteral("ROLLBACK"));
}
