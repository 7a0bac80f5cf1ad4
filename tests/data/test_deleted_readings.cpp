#include "ArchiveDb.h"
#include "Database.h"
#include "PgTestServer.h"
#include "TempFolder.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kRossi = QStringLiteral("RSSNNA50H55H501X");

struct Record {
    QString id;
    QDate day;
    friend bool operator==(const Record &, const Record &) = default;
};

void PrintTo(const Record &r, std::ostream *os)
{
    *os << r.id.toStdString() << " " << r.day.toString(Qt::ISODate).toStdString();
}

QList<Record> records(const QSqlDatabase &db)
{
    QList<Record> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT id, data, cancellato FROM rilievi_cancellati ORDER BY cancellato"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toDate()});
    return out;
}

QString enteredOn(const QSqlDatabase &db, const QDate &day)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT inserito FROM rilievi WHERE data = ?"));
    q.addBindValue(db.driverName() == QLatin1String("QPSQL") ? QVariant(day)
                                                             : QVariant(day.toString(Qt::ISODate)));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// What the archive itself records, whoever changes the readings: `db` is any connection
// to the archive `velk` (Velk's own, or another program's).
void checkRecords(ArchiveDb &velk, const QSqlDatabase &db)
{
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    auto day = [pg](int month, int d) {
        const QDate date(2026, month, d);
        return pg ? QVariant(date) : QVariant(date.toString(Qt::ISODate));
    };
    ASSERT_TRUE(
        exec(db,
             QStringLiteral("INSERT INTO clienti (id, cognome, nome, completo) VALUES (?, 'Rossi', 'Anna', "
                            "'Rossi Anna')"),
             {kRossi}));
    const QString insert =
        QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_pre, dose_new) VALUES (?, ?, ?, 30, 30)");
    ASSERT_TRUE(exec(db, insert, {kRossi, day(1, 5), 2.4}));
    ASSERT_TRUE(exec(db, insert, {kRossi, day(1, 12), 2.6}));
    ASSERT_TRUE(exec(db, insert, {kRossi, day(1, 12), 2.7}));
    ASSERT_TRUE(exec(db, insert, {kRossi, day(1, 19), 3.1}));
    // Every reading carries the moment it was entered.
    const QString entered = enteredOn(velk.db(), QDate(2026, 1, 5));
    EXPECT_FALSE(entered.isEmpty());
    EXPECT_TRUE(records(velk.db()).isEmpty());

    // Another value of the reading is no deletion, and keeps its moment of entry.
    QThread::msleep(5);
    ASSERT_TRUE(exec(db, QStringLiteral("UPDATE rilievi SET valore = 2.5, data = ? WHERE data = ?"),
                     {day(1, 5), day(1, 5)}));
    EXPECT_TRUE(records(velk.db()).isEmpty());
    EXPECT_EQ(enteredOn(velk.db(), QDate(2026, 1, 5)), entered);

    // One of two readings of a day deleted: the day still has a reading. Both: it has none.
    ASSERT_TRUE(
        exec(db, QStringLiteral("DELETE FROM rilievi WHERE valore > 2.65 AND data = ?"), {day(1, 12)}));
    EXPECT_TRUE(records(velk.db()).isEmpty());
    ASSERT_TRUE(exec(db, QStringLiteral("DELETE FROM rilievi WHERE data = ?"), {day(1, 12)}));
    EXPECT_EQ(records(velk.db()), (QList<Record>{{kRossi, QDate(2026, 1, 12)}}));

    // Re-dated: the old day is recorded, the reading counts as entered now.
    QThread::msleep(5);
    ASSERT_TRUE(
        exec(db, QStringLiteral("UPDATE rilievi SET data = ? WHERE data = ?"), {day(1, 6), day(1, 5)}));
    EXPECT_EQ(records(velk.db()), (QList<Record>{{kRossi, QDate(2026, 1, 12)}, {kRossi, QDate(2026, 1, 5)}}));
    EXPECT_GT(enteredOn(velk.db(), QDate(2026, 1, 6)), entered);

    // A patient deleted with his readings: no reading of his is recorded.
    ASSERT_TRUE(exec(db, QStringLiteral("DELETE FROM clienti WHERE id = ?"), {kRossi}));
    ASSERT_TRUE(exec(db, QStringLiteral("DELETE FROM rilievi WHERE id = ?"), {kRossi}));
    EXPECT_EQ(records(velk.db()).size(), 2);
}

} // namespace

TEST(DeletedReadings, TheSqliteArchiveRecordsThemWhicheverProgramDeletes)
{
    for (const bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "another SQLite program" : "Velk");
        TempFolder folder;
        const QString path = folder.file(QStringLiteral("arc2003.db"));
        auto archive = ArchiveDb::create(path);
        ASSERT_TRUE(archive);
        if (!otherProgram) {
            checkRecords(*archive, archive->db());
            continue;
        }
        // A plain connection, without the functions Velk adds to its own.
        {
            QSqlDatabase plain =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("altro_programma"));
            plain.setDatabaseName(path);
            ASSERT_TRUE(plain.open());
            checkRecords(*archive, plain);
            plain.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("altro_programma"));
    }
}

TEST(DeletedReadings, ThePostgresArchiveRecordsThemToo)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    checkRecords(*archive, archive->db());
}

TEST(DeletedReadings, AnArchiveOfAnEarlierVelkGetsTheRecordAndItsReadingsNoMomentOfEntry)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("arc2003.db"));
    {
        auto archive = ArchiveDb::create(path);
        ASSERT_TRUE(archive);
        // As the third migration left it.
        for (const char *sql : {"DROP INDEX clienti_lista", "DROP TRIGGER rilievi_inserito",
                                "DROP TRIGGER rilievi_cancellato", "DROP TRIGGER rilievi_spostato",
                                "DROP TABLE rilievi_cancellati", "ALTER TABLE rilievi DROP COLUMN inserito",
                                "DELETE FROM velk_schema WHERE version > 3", "PRAGMA user_version = 3"})
            ASSERT_TRUE(archive->database().exec(QString::fromLatin1(sql)));
        ASSERT_TRUE(archive->database().exec(
            QStringLiteral("INSERT INTO rilievi (id, data, valore) VALUES (?, '2025-12-01', 2.5)"),
            {kRossi}));
    }
    auto archive = ArchiveDb::open(path);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->database().hasTable(QStringLiteral("rilievi_cancellati")));
    EXPECT_TRUE(archive->database().scalar(QStringLiteral("SELECT inserito FROM rilievi")).isNull());
}
