#include "ArchiveDb.h"
#include "ChildRun.h"
#include "Database.h"
#include "PgTestServer.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Two runs of velk-cli started together; their results in the order started.
std::pair<ChildRun, ChildRun> together(const QStringList &first, const QStringList &second)
{
    QProcess a;
    QProcess b;
    a.start(QStringLiteral(VELK_CLI), first);
    b.start(QStringLiteral(VELK_CLI), second);
    auto result = [](QProcess &p) {
        ChildRun r;
        r.finished = p.waitForFinished(300000);
        r.killed = p.exitStatus() == QProcess::CrashExit;
        r.status = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    };
    ChildRun ra = result(a);
    ChildRun rb = result(b);
    return {ra, rb};
}

QStringList generate(const QString &home, int patients, const QString &archive = {})
{
    QStringList args = {QStringLiteral("generate"),   QStringLiteral("--home"),    home,
                        QStringLiteral("--patients"), QString::number(patients),   QStringLiteral("--years"),
                        QStringLiteral("2"),          QStringLiteral("--seed"),    QStringLiteral("5"),
                        QStringLiteral("--today"),    QStringLiteral("2026-03-02")};
    if (!archive.isEmpty())
        args << QStringLiteral("--archive") << archive;
    return args;
}

// One of the two went through and the other said why in Italian, without a server's or
// a driver's raw text.
void expectOneWinner(const std::pair<ChildRun, ChildRun> &runs, const QStringList &reasons)
{
    const ChildRun &a = runs.first;
    const ChildRun &b = runs.second;
    ASSERT_TRUE(a.finished && b.finished);
    EXPECT_EQ((a.status == 0) + (b.status == 0), 1) << a.err.toStdString() << "\n" << b.err.toStdString();
    const ChildRun &loser = a.status == 0 ? b : a;
    EXPECT_EQ(loser.status, 1) << loser.err.toStdString();
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&loser](const QString &r) {
        return loser.err.contains(r);
    })) << loser.err.toStdString();
    for (const char *raw :
         {"ERROR", "duplicate key", "already exists", "unable to open", "database is locked"})
        EXPECT_FALSE(loser.err.contains(QString::fromLatin1(raw))) << loser.err.toStdString();
}

} // namespace

TEST(ConcurrentRuns, TwoGenerateRunsOnOneFolderOneMakesItTheOtherSaysWhy)
{
    TempFolder folder;
    const QString home = folder.file(QStringLiteral("dati"));
    const auto runs = together(generate(home, 3000), generate(home, 3000));
    expectOneWinner(runs, {QStringLiteral("è in uso da Velk o da un altro comando velk-cli"),
                           QStringLiteral("il file esiste già")});
    const QString service = QDir(home).filePath(QStringLiteral("service.db"));
    EXPECT_TRUE(ServiceDb::open(service));
    EXPECT_FALSE(ServiceDb::isIncomplete(service));
    auto archive = ArchiveDb::open(QDir(home).filePath(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 3000);
    EXPECT_TRUE(QDir(home).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ConcurrentRuns, TwoGenerateRunsOnOneServerArchiveFillItOnce)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    ASSERT_FALSE(scratch.address().isEmpty()) << scratch.error().toStdString();
    TempFolder folder;
    const auto runs = together(generate(folder.file(QStringLiteral("uno")), 400, scratch.address()),
                               generate(folder.file(QStringLiteral("due")), 400, scratch.address()));
    expectOneWinner(runs, {QStringLiteral("l'archivio non è vuoto")});
    auto archive = ArchiveDb::open(scratch.address());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 400);
    // The loser's folder is as it was: not made at all.
    const QString loser = runs.first.status == 0 ? QStringLiteral("due") : QStringLiteral("uno");
    EXPECT_FALSE(QFileInfo::exists(folder.file(loser)));
}

TEST(ConcurrentRuns, AReadingCommandNeverMakesTablesOnAnEmptyServerDatabase)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    ASSERT_FALSE(scratch.address().isEmpty()) << scratch.error().toStdString();
    const ChildRun r = cli({QStringLiteral("stats"), QStringLiteral("--archive"), scratch.address()});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("non contiene un archivio di Velk"))) << r.err.toStdString();
    auto db = Database::openPostgres(scratch.address());
    ASSERT_TRUE(db);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                        "current_schema()"))
                  .toInt(),
              0);
}
