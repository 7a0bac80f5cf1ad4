#include "ArchiveBackup.h"
#include "ArchiveCompaction.h"
#include "ArchiveFixture.h"
#include "AutoBackup.h"
#include "DiagnosticLog.h"
#include "FilePermissions.h"
#include "PgTestServer.h"
#include "ScriptedPrompter.h"
#include "Settings.h"
#include "TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// Every row of the three tables, to compare a copy with its original.
QStringList contents(const QString &path)
{
    auto db = Database::openSqlite(path, true);
    if (!db)
        return {};
    QStringList out;
    QSqlQuery q(db->db());
    for (const char *sql : {"SELECT * FROM clienti ORDER BY id", "SELECT * FROM rilievi ORDER BY codice",
                            "SELECT * FROM eventi ORDER BY rowid", "PRAGMA application_id", "PRAGMA user_version"}) {
        q.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// Another program with the archive open (tests/archive/archive_holder.cpp): as Velk, with
/// the companion lock, or as any SQLite program. It waits idle between the lines it is sent.
struct Holder {
    QProcess process;
    QString error;

    Holder(const QString &kind, const QString &path)
    {
        process.start(QStringLiteral(ARCHIVE_HOLDER), {kind, path});
    }
    ~Holder() { quit(); }
    bool ready()
    {
        const QString first = line();
        error = first;
        return first == QLatin1String("pronto");
    }
    QString line()
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(20000))
                return QStringLiteral("(nessuna risposta)");
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QString ask(const char *command)
    {
        process.write(QByteArray(command) + '\n');
        return line();
    }
    void quit()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("esci\n");
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

/// A data folder with a live archive: open, 200 patients with their readings, marked as
/// Velk's own file, and with free pages left by deleted rows.
struct LiveArchive {
    TempFolder folder;
    QString path = folder.file(QStringLiteral("arc2003.db"));
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::create(path);

    LiveArchive()
    {
        fillArchive(*archive, 200);
        archive->database().exec(QStringLiteral("DELETE FROM rilievi WHERE codice % 3 = 0"));
    }
};

} // namespace

TEST(ArchiveBackup, ACopyOfTheLiveArchiveHoldsEveryRowAndReplacesTheOldCopyOnlyWhenChecked)
{
    LiveArchive live;
    ASSERT_TRUE(live.archive);
    // A reading in progress on the archive's own connection does not stop the copy.
    QSqlQuery reading(live.archive->db());
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec(QStringLiteral("SELECT * FROM rilievi")) && reading.next());

    const QString copy = live.folder.file(QStringLiteral("copia.db"));
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("una copia vecchia");
    }
    QString error;
    ASSERT_TRUE(ArchiveBackup::copySqlite(live.path, copy, &error)) << qPrintable(error);
    reading.finish();
    EXPECT_EQ(contents(copy), contents(live.path));
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(copy, &error)) << qPrintable(error);
    // Nothing but the copy is left in the folder (beside the archive and its lock file).
    EXPECT_EQ(QDir(live.folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("arc2003.db"), QStringLiteral("arc2003.db-velk"), QStringLiteral("copia.db")}));
}

TEST(ArchiveBackup, AFailedCopyLeavesTheArchiveAndAnOldCopyAsTheyWere)
{
    LiveArchive live;
    const QString old = live.folder.file(QStringLiteral("vecchia.db"));
    ASSERT_TRUE(ArchiveBackup::copySqlite(live.path, old));
    live.archive->database().exec(QStringLiteral("DELETE FROM clienti"));
    const QByteArray archive = fileHash(live.path), oldCopy = fileHash(old);
    const struct {
        const char *name;
        QString destination;
        int timeLimit;
        QString error;
    } cases[] = {
        {"into a folder that does not exist", live.folder.file(QStringLiteral("manca/copia.db")), 0,
         QStringLiteral("la cartella non esiste: ") + live.folder.file(QStringLiteral("manca"))},
        {"onto the archive itself", live.folder.path() + QStringLiteral("/./arc2003.db"), 0,
         QStringLiteral("il file scelto è l'archivio stesso")},
        {"slower than allowed, over the old copy", old, 1, QStringLiteral("la copia richiedeva più di 0.001 secondi")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(ArchiveBackup::copySqlite(live.path, c.destination, &error, c.timeLimit));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fileHash(live.path), archive);
        EXPECT_EQ(fileHash(old), oldCopy);
    }
    EXPECT_EQ(QDir(live.folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("arc2003.db"), QStringLiteral("arc2003.db-velk"),
                           QStringLiteral("vecchia.db")}));
}

TEST(ArchiveBackup, TheCommandProposesTheBackupFolderAndSaysHowItWent)
{
    LiveArchive live;
    const QDate today(2026, 3, 2);
    const QString proposed = live.folder.file(QStringLiteral("backup/arc2003-2026-03-02.db"));

    ScriptedPrompter cancelled;
    cancelled.reply(QVariant());
    ArchiveBackup::backupArchivio(cancelled, live.path, live.folder.path(), today);
    EXPECT_EQ(cancelled.texts().last(), QStringLiteral("backup non eseguito (annullato dall'utente)"));
    EXPECT_FALSE(QFile::exists(proposed));

    ScriptedPrompter done;
    done.reply(proposed);
    ArchiveBackup::backupArchivio(done, live.path, live.folder.path(), today);
    ASSERT_TRUE(QFile::exists(proposed));
    EXPECT_EQ(done.texts().last(), QStringLiteral("copia di backup eseguita su ") + proposed +
                                       QStringLiteral("\ndimensioni file: ") +
                                       QString::number(QFileInfo(proposed).size()) + QStringLiteral(" bytes"));
    // The archive stayed open and usable all along.
    EXPECT_TRUE(addPatient(*live.archive, {QStringLiteral("NUOVO"), QStringLiteral("Nuovo"), QStringLiteral("A")}));
}

TEST(ArchiveBackup, APostgresArchiveIsDumpedWhenPgDumpIsThere)
{
    VELK_REQUIRE_PG();
    if (ArchiveBackup::pgDumpProgram().isEmpty())
        GTEST_SKIP() << "pg_dump is not installed";
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    ASSERT_TRUE(addPatient(*archive, {QStringLiteral("PGPAZ"), QStringLiteral("Rossi"), QStringLiteral("Ada")}));
    TempFolder folder;
    const QString dump = folder.file(QStringLiteral("arc2003.dump"));
    QString error;
    ASSERT_TRUE(ArchiveBackup::dumpPostgres(pg.address(), dump, &error)) << qPrintable(error);
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(5), QByteArray("PGDMP"));
    EXPECT_FALSE(ArchiveBackup::dumpPostgres(pg.address() + QStringLiteral("_manca"), dump + QStringLiteral("2"),
                                             &error));
    EXPECT_FALSE(QFile::exists(dump + QStringLiteral("2")));
}

TEST(ArchiveCompaction, TheArchiveIsCompactedInPlaceKeepingItsRowsOwnerAndPermissions)
{
    // Owner-only as Velk makes it, and shared with a group as an archive on a share.
    for (const unsigned mode : {0600u, 0640u}) {
        SCOPED_TRACE(mode);
        LiveArchive live;
        const QStringList before = contents(live.path);
        const qint64 size = QFileInfo(live.path).size();
        live.archive.reset(); // the command closes the archive in use first
        ASSERT_TRUE(FilePermissions::setMode(live.path, mode));
        const ino_t inode = inodeOf(live.path);
        const ArchiveCompaction::Outcome out = ArchiveCompaction::compact(live.path);
        ASSERT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::Done) << qPrintable(out.error);
        EXPECT_EQ(contents(live.path), before);
        EXPECT_LT(QFileInfo(live.path).size(), size);
        EXPECT_EQ(out.sizeBefore, size);
        EXPECT_EQ(out.sizeAfter, QFileInfo(live.path).size());
        // The same file, rewritten: never another one put in its place.
        EXPECT_EQ(inodeOf(live.path), inode);
        EXPECT_EQ(FilePermissions::modeOf(live.path), mode);
        EXPECT_EQ(QDir(live.folder.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("arc2003.db"), QStringLiteral("arc2003.db-velk")}));
        QString error;
        EXPECT_TRUE(ArchiveDb::open(live.path, &error)) << qPrintable(error);
    }
}

TEST(ArchiveCompaction, AnIdleProgramWithTheArchiveOpenGoesOnWritingIntoTheCompactedFile)
{
    LiveArchive live;
    live.archive.reset();
    // Another workstation between two commands: the file open, no transaction.
    Holder other(QStringLiteral("sqlite"), live.path);
    ASSERT_TRUE(other.ready()) << qPrintable(other.error);
    EXPECT_EQ(other.ask("scrivi"), QStringLiteral("ok"));
    const qint64 size = QFileInfo(live.path).size();
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    const auto out = ArchiveCompaction::compattaDatabase(
        prompter, live.path, true, [] {}, [](QString *) { return true; });
    EXPECT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::Done) << qPrintable(out.error);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("operazione completata"));
    EXPECT_LT(QFileInfo(live.path).size(), size);
    // Its saves reach the compacted file, which this program reads.
    EXPECT_EQ(other.ask("scrivi"), QStringLiteral("ok"));
    auto archive = ArchiveDb::open(live.path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = 'ALTRA'")).toInt(),
              2);
    EXPECT_EQ(other.ask("conta"),
              archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toString());
}

TEST(ArchiveCompaction, AnotherVelkWithTheArchiveOpenRefusesItAndNothingChanges)
{
    const QString refusal = QStringLiteral(
        "L'archivio è in uso su un'altra postazione: chiudere Velk sulle altre postazioni e riprovare");
    LiveArchive live;
    live.archive.reset();
    Holder other(QStringLiteral("velk"), live.path);
    ASSERT_TRUE(other.ready()) << qPrintable(other.error);
    const QByteArray before = fileHash(live.path);
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    int closed = 0, reopened = 0;
    DiagnosticLog log(live.folder.file(QStringLiteral("velklog.txt")), nullptr);
    const auto out = ArchiveCompaction::compattaDatabase(
        prompter, live.path, true, [&] { ++closed; },
        [&](QString *) {
            ++reopened;
            return true;
        },
        &log);
    EXPECT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::InUse);
    EXPECT_TRUE(live.folder.read(QStringLiteral("velklog.txt"))
                    .contains(QStringLiteral(">[start:compatta_click]") + refusal));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(prompter.texts().last(), refusal);
    EXPECT_EQ(fileHash(live.path), before);
    // The other side goes on saving.
    EXPECT_EQ(other.ask("scrivi"), QStringLiteral("ok"));
    other.quit();

    // A Velk with the archive open in this program counts the same; closed, it does not.
    auto here = ArchiveDb::open(live.path);
    ASSERT_TRUE(here && here->holdsCompanionLock());
    EXPECT_EQ(ArchiveCompaction::compact(live.path).kind, ArchiveCompaction::Outcome::Kind::InUse);
    // However the path is spelt.
    const QString link = live.folder.file(QStringLiteral("collegamento.db"));
    ASSERT_EQ(::symlink(QFile::encodeName(live.path).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(ArchiveCompaction::compact(link).kind, ArchiveCompaction::Outcome::Kind::InUse);
    here.reset();
    EXPECT_EQ(ArchiveCompaction::compact(live.path).kind, ArchiveCompaction::Outcome::Kind::Done);
}

TEST(ArchiveCompaction, AFailureLeavesTheArchiveUntouchedAndOpenAgain)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<Database>(LiveArchive &)> obstacle;
        QString error;
    } cases[] = {
        {"another program reading the archive",
         [](LiveArchive &l) {
             auto other = Database::openSqlite(l.path, true);
             other->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
             other->exec(QStringLiteral("BEGIN"));
             other->scalar(QStringLiteral("SELECT COUNT(*) FROM clienti"));
             return other;
         },
         QStringLiteral("l'archivio è in uso da un altro programma o da un'altra postazione")},
        {"a damaged archive",
         [](LiveArchive &l) {
             // An index that no longer matches its table: readable, but not sound.
             auto other = Database::openSqlite(l.path, true);
             other->exec(QStringLiteral("PRAGMA writable_schema = ON"));
             other->exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(id, data, codice)', "
                                        "'(id, codice, data)') WHERE name = 'rilievi_id_data_codice'"));
             return std::unique_ptr<Database>();
         },
         QStringLiteral("l'archivio è danneggiato: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LiveArchive live;
        live.archive.reset();
        auto holder = c.obstacle(live);
        const QByteArray before = fileHash(live.path);
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Yes);
        int closed = 0, reopened = 0;
        ArchiveCompaction::compattaDatabase(
            prompter, live.path, true, [&] { ++closed; },
            [&](QString *) {
                ++reopened;
                return true;
            });
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(reopened, 1);
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_EQ(prompter.texts().at(0), QStringLiteral("Prima di ogni operazione di manutenzione è bene eseguire "
                                                         "un backup dell'archivio.\nProseguo?"));
        EXPECT_TRUE(prompter.texts().at(1).startsWith(
            QStringLiteral("compattazione non eseguita: l'archivio è rimasto com'era\n") + c.error))
            << qPrintable(prompter.texts().at(1));
        holder.reset();
        EXPECT_EQ(fileHash(live.path), before);
    }
    // Anything but Yes leaves everything alone.
    LiveArchive live;
    ScriptedPrompter no;
    no.answer(PromptAnswer::Cancel);
    bool touched = false;
    const auto out = ArchiveCompaction::compattaDatabase(
        no, live.path, true, [&] { touched = true; }, [&](QString *) { return touched = true; });
    EXPECT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::Cancelled);
    EXPECT_FALSE(touched);
    EXPECT_EQ(no.texts().size(), 1);
}

TEST(ArchiveCompaction, ARemoteArchiveInUseStaysOpenWhileTheLocalFileIsCompacted)
{
    LiveArchive live;
    live.archive.reset();
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    bool touched = false;
    ArchiveCompaction::compattaDatabase(
        prompter, live.path, false, [&] { touched = true; }, [&](QString *) { return touched = true; });
    EXPECT_FALSE(touched);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("operazione completata"));
}

TEST(AutoBackup, OneCopyADayKeepingTheLatestOnes)
{
    LiveArchive live;
    const QString folder = ArchiveBackup::folder(live.folder.path());
    QDir().mkpath(folder);
    // Twelve older copies and a copy the doctor made himself.
    for (int i = 1; i <= 12; ++i) {
        QFile f(QDir(folder).filePath(AutoBackup::fileName(QDate(2026, 2, i))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile mine(QDir(folder).filePath(QStringLiteral("arc2003-2026-01-01.db")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();

    const QDate today(2026, 3, 2);
    const AutoBackup::Outcome first = AutoBackup::run(live.path, live.folder.path(), today, 10);
    EXPECT_EQ(first.kind, AutoBackup::Outcome::Kind::Done) << qPrintable(first.error);
    EXPECT_EQ(first.removed, 3);
    QStringList expected;
    for (int i = 4; i <= 12; ++i)
        expected << AutoBackup::fileName(QDate(2026, 2, i));
    expected << QStringLiteral("arc2003-auto-2026-03-02.db");
    EXPECT_EQ(AutoBackup::existing(folder), expected);
    EXPECT_TRUE(QFile::exists(mine.fileName()));
    EXPECT_EQ(contents(first.file), contents(live.path));

    // A second exit on the same day leaves today's copy as it is.
    live.archive->database().exec(QStringLiteral("DELETE FROM clienti"));
    const QByteArray copy = fileHash(first.file);
    EXPECT_EQ(AutoBackup::run(live.path, live.folder.path(), today, 10).kind, AutoBackup::Outcome::Kind::NotDue);
    EXPECT_EQ(fileHash(first.file), copy);

    // 0 turns the copies off, and a PostgreSQL archive has none.
    EXPECT_EQ(AutoBackup::run(live.path, live.folder.path(), today.addDays(1), 0).kind,
              AutoBackup::Outcome::Kind::Off);
    EXPECT_EQ(AutoBackup::run(QStringLiteral("postgresql://medico@server/velk"), live.folder.path(),
                              today.addDays(1), 10)
                  .kind,
              AutoBackup::Outcome::Kind::NotSqlite);
    EXPECT_EQ(AutoBackup::existing(folder).size(), 10);
}

TEST(AutoBackup, AFailureIsLoggedEveryTimeAndShownOnceADay)
{
    LiveArchive live;
    // A file where the backup folder should be.
    QFile blocker(ArchiveBackup::folder(live.folder.path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings settings(live.folder.file(QStringLiteral("Velk.ini")));
    EXPECT_EQ(AutoBackup::copies(settings), 10);
    DiagnosticLog log(live.folder.file(QStringLiteral("velklog.txt")), nullptr);
    ScriptedPrompter prompter;
    const QDate today(2026, 3, 2);
    for (const QDate &day : {today, today, today.addDays(1)}) {
        const AutoBackup::Outcome out =
            AutoBackup::onExit(live.path, live.folder.path(), day, settings, log, prompter);
        EXPECT_EQ(out.kind, AutoBackup::Outcome::Kind::Failed);
    }
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts().value(0).startsWith(
        QStringLiteral("La copia automatica dell'archivio non è riuscita:\nimpossibile creare la cartella ")));
    EXPECT_EQ(live.folder.read(QStringLiteral("velklog.txt"))
                  .count(QStringLiteral("copia automatica dell'archivio non riuscita: impossibile creare")),
              3);
    settings.setValue(QStringLiteral("backup"), QStringLiteral("copie_automatiche"), QStringLiteral("0"));
    EXPECT_EQ(AutoBackup::onExit(live.path, live.folder.path(), today, settings, log, prompter).kind,
              AutoBackup::Outcome::Kind::Off);
}

TEST(ArchiveBackup, CopiesKeepTheArchivesPermissionsAndTheBackupFolderIsTheUsersAlone)
{
    // The usual umask, which would give a new file 0644.
    struct Umask {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask022;
    for (const unsigned mode : {0600u, 0640u}) {
        SCOPED_TRACE(mode);
        LiveArchive live;
        ASSERT_TRUE(FilePermissions::setMode(live.path, mode));
        // By the command, into the proposed backup folder over an older, wider copy.
        const QString folder = ArchiveBackup::folder(live.folder.path());
        const QString copy = QDir(folder).filePath(ArchiveBackup::defaultFileName(QDate(2026, 3, 2)));
        ScriptedPrompter prompter;
        prompter.reply(copy);
        ArchiveBackup::backupArchivio(prompter, live.path, live.folder.path(), QDate(2026, 3, 2));
        ASSERT_TRUE(QFile::exists(copy)) << qPrintable(prompter.texts().join(QLatin1Char('\n')));
        EXPECT_EQ(FilePermissions::modeOf(folder), 0700u);
        EXPECT_EQ(FilePermissions::modeOf(copy), mode);
        ASSERT_TRUE(FilePermissions::setMode(copy, 0644));
        ASSERT_TRUE(ArchiveBackup::copySqlite(live.path, copy));
        EXPECT_EQ(FilePermissions::modeOf(copy), mode);
        // The automatic copy likewise.
        const AutoBackup::Outcome automatic = AutoBackup::run(live.path, live.folder.path(), QDate(2026, 3, 3), 10);
        ASSERT_EQ(automatic.kind, AutoBackup::Outcome::Kind::Done) << qPrintable(automatic.error);
        EXPECT_EQ(FilePermissions::modeOf(automatic.file), mode);
    }
}
