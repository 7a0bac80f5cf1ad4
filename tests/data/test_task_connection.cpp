#include "Database.h"
#include "PgTestServer.h"
#include "TaskConnection.h"
#include "TaskControl.h"
#include "TempFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A table of a few rows in a new database at `location`.
bool fill(const QString &location)
{
    auto db = Database::openLocation(location, false);
    return db && db->exec(QStringLiteral("CREATE TABLE t (n INTEGER)")) &&
           db->exec(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
}

// Runs a query long enough to be interrupted on either engine.
QSqlQuery longQuery(Database &db)
{
    QSqlQuery q(db.db());
    q.exec(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000000) "
                       "SELECT COUNT(*) FROM c"));
    return q;
}

void checkStopInterrupts(const QString &location)
{
    ASSERT_TRUE(fill(location));
    TaskControl control;
    QString error;
    auto connection = TaskConnection::openForReading(location, &control, &error);
    ASSERT_TRUE(connection) << qPrintable(error);
    EXPECT_EQ(connection->database().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
    // A statement started after the stop ends at once instead of running to its end.
    control.stop();
    QSqlQuery q = longQuery(connection->database());
    EXPECT_TRUE(q.lastError().isValid());
    EXPECT_FALSE(q.next());
}

} // namespace

TEST(TaskConnection, AStopEndsTheStatementOfASqliteConnection)
{
    TempFolder folder;
    checkStopInterrupts(folder.file(QStringLiteral("a.db")));
}

TEST(TaskConnection, AStopCancelsTheStatementOfAPostgresConnection)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    ASSERT_FALSE(scratch.address().isEmpty()) << qPrintable(scratch.error());
    // PostgreSQL is told only while a statement runs: the stop comes from another thread.
    ASSERT_TRUE(fill(scratch.address()));
    TaskControl control;
    QString error;
    auto connection = TaskConnection::openForReading(scratch.address(), &control, &error);
    ASSERT_TRUE(connection) << qPrintable(error);
    std::thread stopper([&control] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        control.stop();
    });
    QSqlQuery q = longQuery(connection->database());
    stopper.join();
    EXPECT_TRUE(q.lastError().isValid());
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("cancel"), Qt::CaseInsensitive))
        << qPrintable(q.lastError().text());
}

TEST(TaskConnection, ReadsSeeOnePictureOfAPostgresArchive)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    ASSERT_FALSE(scratch.address().isEmpty()) << qPrintable(scratch.error());
    ASSERT_TRUE(fill(scratch.address()));
    auto connection = TaskConnection::openForReading(scratch.address(), nullptr);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->database().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
    // Another workstation writes meanwhile: the work goes on with what it started from.
    auto other = Database::openPostgres(scratch.address());
    ASSERT_TRUE(other && other->exec(QStringLiteral("INSERT INTO t VALUES (4)")));
    EXPECT_EQ(connection->database().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
    // It only reads.
    QString error;
    EXPECT_FALSE(connection->database().exec(QStringLiteral("INSERT INTO t VALUES (5)"), {}, &error));
}

TEST(TaskConnection, AnArchiveInMemoryCannotBeOpenedTwice)
{
    QString error;
    EXPECT_FALSE(TaskConnection::openForReading(QStringLiteral(":memory:"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}
