#include "CommandRun.h"
#include "Database.h"
#include "DistributionTableUpdate.h"
#include "PreviousTables.h"
#include "ServiceDb.h"
#include "TablesCommand.h"
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

using State = DistributionTableUpdate::State;

CommandRun tables(const QStringList &args)
{
    return runCommand(runTablesCommand, args);
}

TEST(DistributionTableUpdate, TellsFactoryTablesOfEveryVersionFromThePracticesOwn)
{
    TempFolder folder;
    auto service = ServiceDb::create(folder.file(QStringLiteral("service.db")));
    ASSERT_TRUE(service);
    Database &db = service->database();
    const QStringList versions = DistributionTableUpdate::factoryVersions();
    ASSERT_GE(versions.size(), 3);
    EXPECT_EQ(DistributionTableUpdate::fingerprint(db), versions.last());
    EXPECT_EQ(DistributionTableUpdate::state(db), State::Current);

    // exactly the tables the previous version shipped
    ASSERT_TRUE(makePreviousFactoryTables(db));
    EXPECT_EQ(DistributionTableUpdate::fingerprint(db), versions.at(versions.size() - 2));
    EXPECT_EQ(DistributionTableUpdate::state(db), State::Earlier);

    // one day of one row changed by the practice: its own tables, never replaced
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE tb_w5_stand SET g3 = 'd' WHERE dose = 35")));
    EXPECT_EQ(DistributionTableUpdate::state(db), State::Edited);
}

TEST(DistributionTableUpdate, UpdatesAnEarlierVersionAfterABackupAndRefusesThePracticesOwn)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("service.db"));
    {
        auto service = ServiceDb::create(path);
        ASSERT_TRUE(service);
        ASSERT_TRUE(makePreviousFactoryTables(service->database()));
    }

    CommandRun r = tables({QStringLiteral("--service"), path});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("versione precedente"))) << r.out.toStdString();

    r = tables({QStringLiteral("--service"), path, QStringLiteral("--update")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList backups = QDir(folder.file(QStringLiteral("backup"))).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = folder.file(QStringLiteral("backup/") + backups.first());
    EXPECT_TRUE(r.out.contains(backup));
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    {
        auto updated = ServiceDb::open(path);
        ASSERT_TRUE(updated);
        EXPECT_EQ(DistributionTableUpdate::state(updated->database()), State::Current);
        // the copy holds the tables as they were
        auto copy = ServiceDb::open(backup);
        ASSERT_TRUE(copy);
        EXPECT_EQ(DistributionTableUpdate::state(copy->database()), State::Earlier);
    }
    r = tables({QStringLiteral("--service"), path, QStringLiteral("--update")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("nulla da fare")));

    // tables the practice changed are never replaced, and the refusal is logged
    {
        auto service = ServiceDb::open(path);
        ASSERT_TRUE(service->database().exec(QStringLiteral("UPDATE sq_std SET g1 = 'd' WHERE dose = 35")));
    }
    r = tables({QStringLiteral("--service"), path, QStringLiteral("--update")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("modificate dallo studio"))) << r.err.toStdString();
    EXPECT_TRUE(folder.read(QStringLiteral("velklog.txt")).contains(QStringLiteral("modificate dallo studio")));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("backup"))).entryList(QDir::Files).size(), 1);

    EXPECT_EQ(tables({QStringLiteral("--update")}).status, 2);
    EXPECT_EQ(tables({QStringLiteral("--service"), path, QStringLiteral("--bogus")}).status, 2);
    EXPECT_EQ(tables({QStringLiteral("--service"), folder.file(QStringLiteral("nessuno.db"))}).status, 1);
}

TEST(DistributionTableUpdate, NothingChangesWhenTheBackupCannotBeMade)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("service.db"));
    auto service = ServiceDb::create(path);
    ASSERT_TRUE(service);
    ASSERT_TRUE(makePreviousFactoryTables(service->database()));
    const QString before = DistributionTableUpdate::fingerprint(service->database());
    // "backup" is a file: no folder, no copy, no update
    QFile blocker(folder.file(QStringLiteral("backup")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(DistributionTableUpdate::update(
        *service, folder.file(QStringLiteral("backup/service.db")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DistributionTableUpdate::fingerprint(service->database()), before);
}

} // namespace
