#include "ArchiveDb.h"
#include "ChildRun.h"
#include "Database.h"
#include "JetFileImport.h"
#include "JetFixtures.h"
#include "JetReader.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList scratchFiles(const QString &folder)
{
    return QDir(folder).entryList(
        {QStringLiteral("*velk-tmp*"), QStringLiteral("*.tmp"), QStringLiteral("*.tmp-*")},
        QDir::Files | QDir::Hidden);
}

qint64 count(const QString &archive, const char *table)
{
    auto db = ArchiveDb::open(archive);
    return db ? db->database()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
                    .toLongLong()
              : -1;
}

} // namespace

// A damaged file on which mdbtools takes memory without end: the reader process stops at
// its limit (of memory, or of processor time), the doctor reads why, nothing is imported,
// and mdbtools' own lines go to the log, not to the terminal.
TEST(JetImportProcess, ADamagedFileStopsAtALimitWithNothingImported)
{
    TempFolder folder;
    const QString damaged = folder.file(QStringLiteral("danneggiato.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(damaged, true));
    const struct {
        const char *limit;
        QList<std::pair<QString, QString>> environment;
    } limits[] = {{"memoria", {{QStringLiteral("VELK_JET_MEMORY_MB"), QStringLiteral("512")}}},
                  {"tempo",
                   {{QStringLiteral("VELK_JET_MEMORY_MB"), QStringLiteral("8192")},
                    {QStringLiteral("VELK_JET_CPU_SECONDS"), QStringLiteral("2")}}}};
    for (const auto &l : limits) {
        SCOPED_TRACE(l.limit);
        // A new folder: not made at all.
        const QString fresh = folder.file(QStringLiteral("nuova-") + QString::fromLatin1(l.limit));
        ChildRun r =
            cli({QStringLiteral("import-mdb"), QStringLiteral("--home"), fresh, damaged}, {}, l.environment);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(JetReader::limitMessage())) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("mdb_col_to_string"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(fresh));

        // A folder in use: as it was, with mdbtools' lines and the reason in its log.
        const QString used = folder.file(QStringLiteral("usata-") + QString::fromLatin1(l.limit));
        ASSERT_TRUE(QDir().mkpath(used));
        r = cli({QStringLiteral("import-mdb"), QStringLiteral("--home"), used, damaged}, {}, l.environment);
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("mdb_col_to_string"))) << r.err.toStdString();
        EXPECT_EQ(entries(used), QStringList{QStringLiteral("velklog.txt")});
        QFile log(QDir(used).filePath(QStringLiteral("velklog.txt")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("mdbtools: Warning: mdb_col_to_string")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(JetReader::limitMessage())) << text.toStdString();
    }
}

// The window's import asks the reader to stop: it stops at once, with nothing imported.
TEST(JetImportProcess, AStopAskedForEndsTheReadingWithNothingImported)
{
    TempFolder folder;
    const QString damaged = folder.file(QStringLiteral("danneggiato.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(damaged, true));
    const QString home = folder.file(QStringLiteral("dati"));
    ASSERT_TRUE(QDir().mkpath(home));
    JetFileImport import({damaged, {}, home, false}, nullptr);
    JetReader::Limits generous;
    generous.memoryMb = 16384;
    generous.cpuSeconds = 120;
    import.setLimits(generous);
    QElapsedTimer clock;
    clock.start();
    import.setStopRequest([&clock] { return clock.elapsed() > 500;
});
QString error;
bool stopped = false;
EXPECT_FALSE(import.run(&error, &stopped));
EXPECT_TRUE(stopped) << error.toStdString();
EXPECT_LT(clock.elapsed(), 10000);
EXPECT_TRUE(entries(home).isEmpty()) << entries(home).join(QLatin1Char(' ')).toStdString();
}

// An import into a new folder killed at any moment leaves nothing, or a whole archive whose
// service database the next run completes; the next import removes what was left and goes
// through, and Velk starts on the folder.
TEST(JetImportProcess, AnImportKilledAtAnyMomentLeavesNothingOrAWholeFolder)
{
    TempFolder folder;
    const QString mdb = folder.file(QStringLiteral("arc2003.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(mdb, false));
    const char *points[] = {"importazione:file-letti",     "servizio:transazione",
                            "creazione:servizio-pronto",   "archivio:transazione",
                            "importazione:archivio-pieno", "creazione:archivio-pronto",
                            "creazione:archivio-spostato"};
    int n = 0;
    for (const char *point : points) {
        SCOPED_TRACE(point);
        const QString home = folder.file(QStringLiteral("dati%1").arg(n++));
        const QStringList import = {QStringLiteral("import-mdb"), QStringLiteral("--home"), home, mdb, mdb};
        const ChildRun killed = cli(import, QString::fromLatin1(point));
        ASSERT_TRUE(killed.killed) << killed.err.toStdString();
        const bool moved = QByteArray(point) == "creazione:archivio-spostato";
        EXPECT_EQ(QFile::exists(QDir(home).filePath(QStringLiteral("arc2003.db"))), moved);
        EXPECT_FALSE(QFile::exists(QDir(home).filePath(QStringLiteral("service.db"))));

        // Again: made whole, or already whole and refused as holding data.
        const ChildRun again = cli(import);
        EXPECT_EQ(again.status, moved ? 1 : 0) << again.err.toStdString();
        EXPECT_TRUE(scratchFiles(home).isEmpty()) << scratchFiles(home).join(QLatin1Char(' ')).toStdString();
        const QString service = QDir(home).filePath(QStringLiteral("service.db"));
        EXPECT_TRUE(ServiceDb::open(service));
        EXPECT_FALSE(ServiceDb::isIncomplete(service));
        EXPECT_EQ(count(QDir(home).filePath(QStringLiteral("arc2003.db")), "eventi"), 830);

        const ChildRun start = runChild(QStringLiteral(VELK_START_CHILD), {home});
        EXPECT_EQ(start.status, 0) << start.err.toStdString();
    }
}
