#include "ArchiveDb.h"

#include "Database.h"
#include "SchemaManager.h"

#include <QFile>

ArchiveDb::ArchiveDb(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

ArchiveDb::~ArchiveDb() = default;

std::unique_ptr<ArchiveDb> ArchiveDb::open(const QString &location, QString *error)
{
    auto db = Database::openLocation(location, true, error);
    if (!db)
        return nullptr;
    if (!SchemaManager::migrate(*db, SchemaManager::Kind::Archive, error))
        return nullptr;
    // Best effort: a file we may only read is searched all the same.
    SchemaManager::refreshSearchKeys(*db);
    return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db)));
}

std::unique_ptr<ArchiveDb> ArchiveDb::create(const QString &location, QString *error)
{
    if (!Database::isPostgresUrl(location) && location != QLatin1String(":memory:")
        && QFile::exists(location)) {
        if (error)
            *error = QStringLiteral("il file esiste già: %1").arg(location);
        return nullptr;
    }
    auto db = Database::openLocation(location, false, error);
    if (!db)
        return nullptr;
    if (!SchemaManager::migrate(*db, SchemaManager::Kind::Archive, error))
        return nullptr;
    SchemaManager::ensureEventi(*db, error);
    return std::unique_ptr<ArchiveDb>(new ArchiveDb(std::move(db)));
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
