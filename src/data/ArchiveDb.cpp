#include "ArchiveDb.h"

#include "CompanionLock.h"
#include "CrashPoint.h"
#include "Database.h"
#include "NewDataFile.h"
#include "SchemaManager.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Every table of a new archive in one transaction.
bool fill(Database &db, QString *error)
{
    QSqlDatabase sql = db.db();
    if (!sql.transaction()) {
        setError(error, sql.lastError().text());
        return false;
    }
    CrashPoint::reached("archivio:transazione");
    bool ok = SchemaManager::createSchema(db, SchemaManager::Kind::Archive, error);
    if (ok && !SchemaManager::ensureEventi(db, error) && !db.hasTable(QStringLiteral("eventi")))
        ok = false;
    if (!ok || !sql.commit()) {
        if (ok)
            setError(error, sql.lastError().text());
        sql.rollback();
        return false;
    }
    return true;
}

// The key of the lock every Velk takes while it makes or changes the tables of a
// PostgreSQL archive ("VELK" and 1).
const qlonglong kSchemaLockKey = 0x56454C4B0001LL;

// The same lock for the length of an opening, let go at its end (or with the connection).
class SchemaLock {
public:
    SchemaLock(Database &db, bool postgres) : m_db(db), m_postgres(postgres) {}
    ~SchemaLock()
    {
        if (m_held)
            m_db.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kSchemaLockKey});
    }
    bool take(QString *error)
    {
        if (!m_postgres)
            return true;
        // Held only for a moment by a start; for as long as a fill lasts by `velk-cli
        // generate` on an empty archive: the start does not wait for ever.
        const QDeadlineTimer deadline(60000);
        do {
            const QVariant got = m_db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kSchemaLockKey});
            if (!got.isValid()) {
                setError(error, m_db.db().lastError().text());
                return false;
            }
            if (got.toBool()) {
                m_held = true;
                return true;
            }
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        setError(error, QStringLiteral("un altro programma sta creando o riempiendo l'archivio: riprovare più tardi"));
        return false;
    }

private:
    Database &m_db;
    bool m_postgres;
    bool m_held = false;
};

// An empty PostgreSQL database (no table in its schema) is made into an archive.
bool isEmptyPostgres(Database &db, QString *error, bool *empty)
{
    QSqlQuery q(db.db());
    if (!q.exec(QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()")) ||
        !q.next()) {
        setError(error, q.lastError().text());
        return false;
    }
    *empty = q.value(0).toLongLong() == 0;
    return true;
}

// The shared companion lock of an archive file. A compaction holds it exclusively for a
// few seconds at most: the opening waits for it. A folder where the lock file cannot be
// made (read-only media) opens the archive all the same, without it.
std::unique_ptr<CompanionLock> sharedLock(const QString &path)
{
    QDeadlineTimer deadline(10000);
    for (;;) {
        CompanionLock::Outcome outcome = CompanionLock::Outcome::Failed;
        auto lock = CompanionLock::take(path, CompanionLock::Mode::Shared, &outcome);
        if (outcome != CompanionLock::Outcome::Busy || deadline.hasExpired())
            return lock;
        QThread::msleep(100);
    }
}

} // namespace

ArchiveDb::ArchiveDb(std::unique_ptr<Database> db, std::unique_ptr<CompanionLock> lock)
    : m_lock(std::move(lock)), m_db(std::move(db))
{
}

ArchiveDb::~ArchiveDb() = default;

std::unique_ptr<ArchiveDb> ArchiveDb::open(const QString &location, QString *error, DataFileProblem *problem)
{
    return openArchive(location, true, error, problem);
}

std::unique_ptr<ArchiveDb> ArchiveDb::openForReading(const QString &location, QString *error)
{
    return openArchive(location, false, error, nullptr);
}

std::unique_ptr<ArchiveDb> ArchiveDb::openArchive(const QString &location, bool makeTables, QString *error,
                                                  DataFileProblem *problem)
{
    auto fail = [&](DataFileProblem p, const QString &text) {
        setError(error, text);
        if (problem)
            *problem = p;
        return nullptr;
    };
    if (problem)
        *problem = DataFileProblem::None;
    const bool postgres = Database::isPostgresUrl(location);
    if (!postgres && location != QLatin1String(":memory:")) {
        // A file that is not Velk's archive is refused before SQLite opens it: left as it is.
        const DataFileVerdict header = DataFileCheck::inspect(location, DataFileKind::Archive);
        if (header.problem == DataFileProblem::Missing)
            return fail(header.problem, QStringLiteral("file non trovato: %1").arg(location));
        if (header.problem != DataFileProblem::None)
            return fail(header.problem, header.detail);
    }
    auto db = Database::openLocation(location, true, error);
    if (!db)
        return fail(postgres ? DataFileProblem::Unreadable : DataFileProblem::Damaged,
                    error ? *error : QString());
    QString why;
    // Two workstations starting on a new shared archive make its tables once, one after
    // the other; the lock goes with the connection should the program die meanwhile.
    SchemaLock lock(*db, postgres);
    if (postgres && !lock.take(&why))
        return fail(DataFileProblem::Unreadable, why);
    bool empty = false;
    if (postgres && !isEmptyPostgres(*db, &why, &empty))
        return fail(DataFileProblem::Unreadable, why);
    if (empty) {
        if (!makeTables)
            return fail(DataFileProblem::Unreadable,
                        QStringLiteral("il database %1 non contiene un archivio di Velk (nessuna tabella)")
                            .arg(Database::withoutPassword(location)));
        // A new PostgreSQL archive: Velk makes its tables the first time.
        if (!fill(*db, &why))
            return fail(DataFileProblem::Unreadable, why);
        return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db)));
    }
    const DataFileVerdict tables = DataFileCheck::checkTables(*db, DataFileKind::Archive);
    if (tables.problem != DataFileProblem::None)
        return fail(tables.problem, tables.detail);
    // Velk's archive: from here on others know it is open here. A file that is not is
    // left alone, with nothing beside it either.
    std::unique_ptr<CompanionLock> companion;
    if (!postgres && location != QLatin1String(":memory:"))
        companion = sharedLock(location);
    if (!SchemaManager::migrate(*db, SchemaManager::Kind::Archive, &why))
        return fail(DataFileProblem::Damaged, QStringLiteral("è danneggiato: ") + why);
    // Best effort: a file we may only read is searched all the same.
    SchemaManager::refreshSearchKeys(*db);
    return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db), std::move(companion)));
}

std::unique_ptr<ArchiveDb> ArchiveDb::claimEmpty(const QString &address, QString *error)
{
    if (!Database::isPostgresUrl(address)) {
        setError(error, QStringLiteral("non è un indirizzo postgresql://: %1").arg(address));
        return nullptr;
    }
    auto db = Database::openPostgres(address, error);
    if (!db)
        return nullptr;
    QSqlDatabase sql = db->db();
    auto fail = [&](const QString &text) {
        setError(error, text);
        sql.rollback();
        return nullptr;
    };
    if (!sql.transaction())
        return fail(sql.lastError().text());
    // Held to the end of the caller's transaction: a second program waits here, then finds
    // the rows of the first.
    QString why;
    if (!db->exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kSchemaLockKey}, &why))
        return fail(why);
    bool empty = false;
    if (!isEmptyPostgres(*db, &why, &empty))
        return fail(why);
    if (empty) {
        if (!SchemaManager::createSchema(*db, SchemaManager::Kind::Archive, &why) ||
            (!SchemaManager::ensureEventi(*db, &why) && !db->hasTable(QStringLiteral("eventi"))))
            return fail(why);
    } else {
        const DataFileVerdict tables = DataFileCheck::checkTables(*db, DataFileKind::Archive);
        if (tables.problem != DataFileProblem::None)
            return fail(tables.detail);
        if (!SchemaManager::migrate(*db, SchemaManager::Kind::Archive, &why, true))
            return fail(why);
        SchemaManager::ensureEventi(*db);
        const QVariant rows = db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM clienti) + (SELECT COUNT(*) "
                                                        "FROM rilievi) + (SELECT COUNT(*) FROM eventi)"));
        if (!rows.isValid())
            return fail(db->db().lastError().text());
        if (rows.toLongLong() > 0)
            return fail(QStringLiteral("l'archivio non è vuoto: %1").arg(Database::withoutPassword(address)));
    }
    return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db)));
}

bool ArchiveDb::build(const QString &path, QString *error)
{
    if (QFile::exists(path)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(path));
        return false;
    }
    auto db = Database::openSqlite(path, false, error);
    return db && fill(*db, error);
}

std::unique_ptr<ArchiveDb> ArchiveDb::create(const QString &location, QString *error)
{
    if (Database::isPostgresUrl(location))
        return open(location, error);
    if (location == QLatin1String(":memory:")) {
        auto db = Database::openSqlite(location, false, error);
        if (!db || !fill(*db, error))
            return nullptr;
        return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db)));
    }
    if (QFile::exists(location)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(location));
        return nullptr;
    }
    // Made aside and moved into place whole.
    const QString temporary = NewDataFile::temporaryPath(location);
    NewDataFile::removeLeftovers(location);
    if (!build(temporary, error) || !NewDataFile::moveIntoPlace(temporary, location, false, error)) {
        NewDataFile::removeLeftovers(location);
        return nullptr;
    }
    return open(location, error);
}

QSqlDatabase ArchiveDb::db() const
{
    return m_db->db();
}

QString ArchiveDb::location() const
{
    return m_db->location();
}

bool ArchiveDb::refreshSearchKeys(QString *error)
{
    return SchemaManager::refreshSearchKeys(*m_db, error);
}

bool ArchiveDb::ensureEventi(QString *error)
{
    return SchemaManager::ensureEventi(*m_db, error);
}
