#include "ArchiveDb.h"
#include "Database.h"
#include "SchemaManager.h"
#include "ServiceDb.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ChildRun {
    bool killed = false;
    int status = -1;
    QString err;
};

// Runs a program of Velk in a process of its own; with `stopAt` it kills itself there.
ChildRun run(const QString &program, const QStringList &args, const QString &stopAt = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELK_STOP_AT"));
    if (!stopAt.isEmpty())
        env.insert(QStringLiteral("VELK_STOP_AT"), stopAt);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ChildRun r;
    if (!p.waitForFinished(300000))
        return r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.status = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

ChildRun start(const TempFolder &folder, const QString &stopAt = {})
{
    return run(QStringLiteral(VELK_START_CHILD), {folder.path()}, stopAt);
}

ChildRun generate(const TempFolder &folder, const QString &stopAt = {})
{
    return run(QStringLiteral(VELK_CLI),
               {QStringLiteral("generate"), QStringLiteral("--home"), folder.path(),
                QStringLiteral("--patients"), QStringLiteral("1200"), QStringLiteral("--years"),
                QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--today"),
                QStringLiteral("2026-03-02")},
               stopAt);
}

bool exists(const TempFolder &folder, const char *name)
{
    return QFile::exists(folder.file(QString::fromLatin1(name)));
}

// Both databases whole: the service database with its factory rows, the archive with its
// tables, nothing of their making left beside them.
void expectWholeFolder(const TempFolder &folder)
{
    const QString service = folder.file(QStringLiteral("service.db"));
    EXPECT_TRUE(ServiceDb::open(service));
    EXPECT_FALSE(ServiceDb::isIncomplete(service));
    auto archive = ArchiveDb::open(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->database().hasTable(QStringLiteral("eventi")));
    const QStringList leftovers =
        QDir(folder.path()).entryList({QStringLiteral("*.tmp*"), QStringLiteral("*-journal")});
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(InterruptedStart, AFirstStartKilledAtAnyMomentLeavesNothingOrWhatTheNextStartCompletes)
{
    const char *points[] = {"servizio:transazione",      "servizio:prima-del-commit",
                            "creazione:servizio-pronto", "archivio:transazione",
                            "creazione:archivio-pronto", "creazione:archivio-spostato"};
    for (const char *point : points) {
        SCOPED_TRACE(point);
        TempFolder folder;
        const ChildRun killed = start(folder, QString::fromLatin1(point));
        ASSERT_TRUE(killed.killed) << killed.err.toStdString();
        // The service database goes into place last, so a kill never leaves it alone.
        EXPECT_FALSE(exists(folder, "service.db"));
        EXPECT_EQ(exists(folder, "arc2003.db"), QByteArray(point) == "creazione:archivio-spostato");

        const ChildRun next = start(folder);
        EXPECT_EQ(next.status, 0) << next.err.toStdString();
        EXPECT_FALSE(next.err.contains(QStringLiteral("messaggio:"))) << next.err.toStdString();
        expectWholeFolder(folder);
    }
}

TEST(InterruptedStart, AServiceDatabaseLeftWithoutItsRowsByAnEarlierVelkIsCompleted)
{
    for (const bool withArchive : {false, true}) {
        ShellFixture f;
        const QString service = f.folder.file(QStringLiteral("service.db"));
        {
            auto db = Database::openSqlite(service, false);
            ASSERT_TRUE(SchemaManager::migrate(*db, SchemaManager::Kind::Service));
        }
        if (withArchive) {
            ASSERT_TRUE(ArchiveDb::create(f.folder.file(QStringLiteral("arc2003.db"))));
        }
        auto session = f.start();
        ASSERT_TRUE(session) << f.prompter.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(f.prompter.messages().isEmpty());
        EXPECT_EQ(session->config.engine.intervals[0], 28); // the factory records are there
        EXPECT_FALSE(ServiceDb::isIncomplete(service));
        EXPECT_TRUE(f.folder.read(QStringLiteral("velklog.txt"))
                        .contains(QStringLiteral("completato il primo avvio")));
    }
}

TEST(InterruptedStart, GenerateKilledAtAnyMomentLeavesAFolderThatGeneratesAndStartsAgain)
{
    const char *points[] = {"servizio:transazione", "creazione:servizio-pronto", "generate:lotto",
                            "creazione:archivio-pronto", "creazione:archivio-spostato"};
    for (const char *point : points) {
        SCOPED_TRACE(point);
        TempFolder folder;
        const ChildRun killed = generate(folder, QString::fromLatin1(point));
        ASSERT_TRUE(killed.killed) << killed.err.toStdString();
        EXPECT_FALSE(exists(folder, "service.db"));
        const bool moved = QByteArray(point) == "creazione:archivio-spostato";
        EXPECT_EQ(exists(folder, "arc2003.db"), moved);

        // Again: the archive is made whole (or, already in place, kept as it is).
        const ChildRun again = generate(folder);
        EXPECT_EQ(again.status, moved ? 1 : 0) << again.err.toStdString();
        // And Velk starts on it.
        const ChildRun next = start(folder);
        EXPECT_EQ(next.status, 0) << next.err.toStdString();
        expectWholeFolder(folder);
        auto archive = ArchiveDb::open(folder.file(QStringLiteral("arc2003.db")));
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 1200);
    }
}

TEST(InterruptedStart, TheScratchFilesOfAnInterruptedCopyOrImportGoAtTheNextStart)
{
    ShellFixture f;
    ASSERT_TRUE(f.start());
    ASSERT_TRUE(QDir().mkpath(f.folder.file(QStringLiteral("backup"))));
    const QStringList leftovers = {QStringLiteral(".arc2003.db.0.velk-tmp"),
                                   QStringLiteral(".arc2003.db.0.velk-tmp-journal"),
                                   QStringLiteral("backup/.arc2003-auto-2026-03-01.db.0.velk-tmp")};
    for (const QString &name : leftovers) {
        QFile file(f.folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("copia interrotta");
    }
    // A copy the doctor keeps in the backup folder is his: only the hidden scratch files go.
    QFile kept(f.folder.file(QStringLiteral("backup/arc2003-2026-03-01.db")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(f.start());
    for (const QString &name : leftovers) {
        EXPECT_FALSE(QFile::exists(f.folder.file(name))) << name.toStdString();
        EXPECT_TRUE(f.folder.read(QStringLiteral("velklog.txt"))
                        .contains(QStringLiteral("rimosso il file temporaneo di un'operazione interrotta: ") +
                                  f.folder.file(name)));
    }
    EXPECT_TRUE(QFile::exists(f.folder.file(QStringLiteral("backup/arc2003-2026-03-01.db"))));
}
