#include "ArchiveDb.h"
#include "BadDataFiles.h"
#include "DataFileCheck.h"
#include "DataFolderCreation.h"
#include "Database.h"
#include "NewDataFile.h"
#include "SchemaManager.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

qint64 headerNumber(const QString &path, int at)
{
    const QByteArray header = fileBytes(path).left(100);
    return header.size() < at + 4 ? -1 : qFromBigEndian<quint32>(header.constData() + at);
}

QStringList folderEntries(const TempFolder &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(DataFiles, NeitherDatabaseAdoptsAFileThatIsNotItsOwnAndLeavesItAsItWas)
{
    for (const DataFileKind kind : {DataFileKind::Archive, DataFileKind::Service}) {
        for (const BadDataFile &bad : badDataFiles()) {
            SCOPED_TRACE(std::string(bad.name) +
                         (kind == DataFileKind::Archive ? " (archivio)" : " (servizio)"));
            TempFolder folder;
            const QString path = folder.file(kind == DataFileKind::Archive ? QStringLiteral("arc2003.db")
                                                                           : QStringLiteral("service.db"));
            bad.make(path, kind);
            const QByteArray before = fileBytes(path);
            const QStringList entries = folderEntries(folder);
            QString error;
            DataFileProblem problem = DataFileProblem::None;
            const bool opened = kind == DataFileKind::Archive ? bool(ArchiveDb::open(path, &error, &problem))
                                                              : bool(ServiceDb::open(path, &error, &problem));
            EXPECT_FALSE(opened);
            EXPECT_EQ(problem, bad.problem);
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(bad.detail))) << error.toStdString();
            EXPECT_EQ(fileBytes(path), before);
            EXPECT_EQ(folderEntries(folder), entries); // no journal, nothing beside it
        }
    }
}

TEST(DataFiles, TheOtherDatabaseOfVelkIsNamedForWhatItIs)
{
    TempFolder folder;
    const QString service = folder.file(QStringLiteral("service.db"));
    ASSERT_TRUE(ServiceDb::create(service));
    QString error;
    EXPECT_FALSE(ArchiveDb::open(service, &error));
    EXPECT_EQ(error, QStringLiteral("è il database di servizio di Velk, non l'archivio"));
}

TEST(DataFiles, NewFilesCarryVelksMarkAndTheirSchemaVersion)
{
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("arc2003.db"));
    const QString service = folder.file(QStringLiteral("service.db"));
    ASSERT_TRUE(ArchiveDb::create(archive));
    ASSERT_TRUE(ServiceDb::create(service));
    EXPECT_EQ(headerNumber(archive, 68), DataFileCheck::archiveId);
    EXPECT_EQ(headerNumber(service, 68), DataFileCheck::serviceId);
    EXPECT_EQ(headerNumber(archive, 60),
              qint64(SchemaManager::migrations(SchemaManager::Kind::Archive).size()));
    EXPECT_EQ(headerNumber(service, 60),
              qint64(SchemaManager::migrations(SchemaManager::Kind::Service).size()));
    // made aside and moved: nothing else is left in the folder but the lock file of the
    // archive, opened once made
    EXPECT_EQ(folderEntries(folder), (QStringList{QStringLiteral("arc2003.db"), QStringLiteral("arc2003.db-velk"),
                                                  QStringLiteral("service.db")}));
}

TEST(DataFiles, AnUnmarkedArchiveOfAnEarlierVelkIsAcceptedAndMarked)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("arc2003.db"));
    {
        // What an earlier Velk (or another tool keeping Velk's tables) left: no mark, no
        // version table, the two tables.
        auto db = Database::openSqlite(path, false);
        ASSERT_TRUE(
            db->exec(QStringLiteral("CREATE TABLE clienti (id TEXT, cognome TEXT, nome TEXT, "
                                    "mille_import INTEGER, completo TEXT, nascita TEXT, status INTEGER)")));
        ASSERT_TRUE(
            db->exec(QStringLiteral("CREATE TABLE rilievi (codice INTEGER PRIMARY KEY, id TEXT, data TEXT, "
                                    "valore REAL, dose_pre REAL, dose_new REAL)")));
        ASSERT_TRUE(db->exec(
            QStringLiteral("INSERT INTO clienti (id, completo, status) VALUES ('X', 'ROSSI ADA', 1)")));
    }
    EXPECT_EQ(headerNumber(path, 68), 0);
    QString error;
    auto archive = ArchiveDb::open(path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT completo FROM clienti")).toString(),
              QStringLiteral("ROSSI ADA"));
    archive.reset();
    EXPECT_EQ(headerNumber(path, 68), DataFileCheck::archiveId);
}

TEST(DataFiles, AServiceDatabaseWithoutItsFactoryRowsIsRecognised)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("service.db"));
    {
        // An earlier Velk made the tables in one transaction and the rows in the next.
        auto db = Database::openSqlite(path, false);
        ASSERT_TRUE(SchemaManager::migrate(*db, SchemaManager::Kind::Service));
    }
    EXPECT_TRUE(ServiceDb::isIncomplete(path));
    ASSERT_TRUE(ServiceDb::create(folder.file(QStringLiteral("complete.db"))));
    EXPECT_FALSE(ServiceDb::isIncomplete(folder.file(QStringLiteral("complete.db"))));
    EXPECT_FALSE(ServiceDb::isIncomplete(folder.file(QStringLiteral("missing.db"))));
}

TEST(DataFiles, ACreationCutShortBetweenTheTwoMovesIsCompleted)
{
    TempFolder folder;
    ASSERT_TRUE(DataFolderCreation::create(folder.path()));
    // As a kill after the archive's move leaves it: the service database still beside.
    const QString service = folder.file(QStringLiteral("service.db"));
    ASSERT_TRUE(QFile::rename(service, NewDataFile::temporaryPath(service)));
    EXPECT_EQ(DataFolderCreation::resume(folder.path()), DataFolderCreation::Resumed::Completed);
    EXPECT_TRUE(ServiceDb::open(service));
    EXPECT_FALSE(QFile::exists(NewDataFile::temporaryPath(service)));
    EXPECT_EQ(DataFolderCreation::resume(folder.path()), DataFolderCreation::Resumed::Nothing);

    // A temporary file that is not a finished service database is not put in place.
    ASSERT_TRUE(QFile::rename(service, NewDataFile::temporaryPath(service)));
    writeBytes(NewDataFile::temporaryPath(service), QByteArray(4096, 'x'));
    QString error;
    EXPECT_EQ(DataFolderCreation::resume(folder.path(), &error), DataFolderCreation::Resumed::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("non è completo"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(service));
}

TEST(DataFiles, PasswordsAreTakenOutOfAddresses)
{
    const struct {
        const char *address;
        const char *without; // empty: no password in it
    } cases[] = {
        {"postgresql://medico:segreta@server:5432/velk", "postgresql://medico@server:5432/velk"},
        {"postgresql://medico@server/velk?password=segreta", "postgresql://medico@server/velk"},
        {"postgres://medico@server/velk?sslmode=require&PassWord=segreta&connect_timeout=3",
         "postgres://medico@server/velk?sslmode=require&connect_timeout=3"},
        {"postgresql://medico@server/velk?passfile=/tmp/segreta", "postgresql://medico@server/velk"},
        {"postgresql://medico@server/velk?sslpassword=segreta", "postgresql://medico@server/velk"},
        {"postgresql://medico@server:5432/velk", ""},
        {"postgresql://medico@server:5432/velk?sslmode=require", ""},
        {"/srv/velk/arc2003.db?password=x", ""}, // a file's name is no address
    };
    for (const auto &c : cases) {
        const QString address = QString::fromLatin1(c.address);
        const bool has = *c.without != '\0';
        EXPECT_EQ(Database::hasPassword(address), has) << c.address;
        EXPECT_EQ(Database::withoutPassword(address), has ? QString::fromLatin1(c.without) : address) << c.address;
        if (!has || !Database::isPostgresUrl(address))
            continue;
        // Refused before any connection is tried, and not repeated in the reason.
        QString error;
        EXPECT_FALSE(Database::openPostgres(address, &error)) << c.address;
        EXPECT_FALSE(error.contains(QStringLiteral("segreta"))) << error.toStdString();
    }
}
