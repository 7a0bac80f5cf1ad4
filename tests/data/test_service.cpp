#include "Database.h"
#include "SchemaManager.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

TEST(ServiceDb, FreshDatabaseHasEveryTableAndEveryConfigurationRecord)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    for (const QString &t : SchemaManager::serviceTables())
        EXPECT_TRUE(service->database().hasTable(t)) << qPrintable(t);
    for (int n = 0; n <= 66; ++n)
        EXPECT_TRUE(service->record(n).found) << n;

    // the control intervals a practice expects, in days, shortest for unstable out-of-range
    int previous = 1000;
    for (int n = 11; n <= 16; ++n) {
        const int days = service->record(n).testo.toInt();
        EXPECT_GT(days, 0) << n;
        EXPECT_LE(days, previous) << n;
        previous = days;
    }
    EXPECT_EQ(service->record(42).descrizione, QStringLiteral("0"));
    EXPECT_TRUE(service->record(3).switchOn);
    EXPECT_GE(service->record(4).testo.size(), 8);
    EXPECT_TRUE(service->record(8).testo.contains(QLatin1Char(','))); // quoted field kept whole
}

TEST(ServiceDb, DoctorCodeIsMadeOnceAndKept)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("service.db"));
    QString code;
    {
        auto service = ServiceDb::create(path);
        ASSERT_TRUE(service);
        code = service->doctorCode();
        EXPECT_EQ(code.size(), 8);
        EXPECT_EQ(service->doctorCode(), code);
    }
    auto again = ServiceDb::open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->doctorCode(), code);
    EXPECT_FALSE(ServiceDb::create(path)); // never overwrites an existing file
}

TEST(ServiceDb, RecordsAreWrittenInPlace)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    ASSERT_TRUE(service->setSwitch(3, false));
    ASSERT_TRUE(service->setTesto(45, QStringLiteral("/mnt/studio/arc2003.db")));
    EXPECT_FALSE(service->record(3).switchOn);
    EXPECT_EQ(service->record(45).testo, QStringLiteral("/mnt/studio/arc2003.db"));
    EXPECT_FALSE(service->record(999).found);
    EXPECT_FALSE(ServiceDb::open(QStringLiteral("/nonexistent/service.db")));
}
