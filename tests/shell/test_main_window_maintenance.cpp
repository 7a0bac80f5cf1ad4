#include "ArchiveBackup.h"
#include "ArchiveFixture.h"
#include "AutoBackup.h"
#include "JetFixtures.h"
#include "JetReader.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

void twoPatients(WindowFixture &f)
{
    f.fill([](ArchiveDb &a) {
        ASSERT_TRUE(addPatient(a, {QStringLiteral("RSSMRA50A01H501A"), QStringLiteral("ROSSI"), QStringLiteral("MARIO")}));
        ASSERT_TRUE(addPatient(a, {QStringLiteral("BNCNNA60A41H501B"), QStringLiteral("BIANCHI"), QStringLiteral("ANNA")}));
        ASSERT_TRUE(addReading(a, QStringLiteral("RSSMRA50A01H501A"), QDate(2026, 2, 2), 2.4, 30));
    });
}

int listed(const WindowFixture &f)
{
    return f.child<QTableView>(QStringLiteral("g1"))->model()->rowCount();
}

} // namespace

TEST(MainWindowMaintenance, BackupAndCompactionKeepTheArchiveInUse)
{
    WindowFixture f;
    twoPatients(f);
    ASSERT_TRUE(f.open());
    for (const char *name : {"backup_archivio", "compatta_database", "sincronizza", "importa_mdb"})
        EXPECT_TRUE(f.window->action(QString::fromLatin1(name))->isEnabled()) << name;
    auto *sync = f.child<QPushButton>(QStringLiteral("Command6"));
    EXPECT_TRUE(sync->isEnabled());
    EXPECT_EQ(sync->toolTip(), QStringLiteral("sincronizza archivo"));

    const QString copy = f.folder.file(QStringLiteral("backup/arc2003-2026-03-02.db"));
    f.prompter.reply(copy);
    f.window->action(QStringLiteral("backup_archivio"))->trigger();
    EXPECT_TRUE(f.prompter.texts().last().startsWith(QStringLiteral("copia di backup eseguita su ") + copy));
    auto copied = ArchiveDb::open(copy);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 2);

    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("compatta_database"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("operazione completata"));
    ASSERT_TRUE(f.session->archive());
    f.window->activate();
    EXPECT_EQ(listed(f), 2);
}

TEST(MainWindowMaintenance, AClosingWritesOneAutomaticCopyADay)
{
    WindowFixture f;
    twoPatients(f);
    const QString copy = f.folder.file(QStringLiteral("backup/") + AutoBackup::fileName(QDate(2026, 3, 2)));
    ASSERT_TRUE(f.open());
    f.window->close();
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(f.logLines(QStringLiteral("copia automatica dell'archivio: ") + copy), 1);
    f.window.reset();
    f.session.reset();

    ASSERT_TRUE(f.open());
    f.window->close();
    EXPECT_EQ(f.logLines(QStringLiteral("copia automatica dell'archivio: ")), 1);
}

namespace {

// Runs "importa archivio Jet" on `mdb` (no service file), joining the two patients there,
// while the window's own timer counts its ticks; `meanwhile` runs on the window's thread
// half a second in.
int importJet(WindowFixture &f, const QString &mdb, const std::function<void()> &meanwhile = {})
{
    f.prompter.reply(mdb).answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    if (meanwhile)
        QTimer::singleShot(500, meanwhile);
    f.window->action(QStringLiteral("importa_mdb"))->trigger();
    return ticks;
}

} // namespace

TEST(MainWindowMaintenance, ADamagedJetFileStopsAtItsLimitWhileTheWindowStaysAlive)
{
    WindowFixture f;
    twoPatients(f);
    ASSERT_TRUE(f.open());
    const QString damaged = f.folder.file(QStringLiteral("danneggiato.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(damaged, true));
    qputenv("VELK_JET_MEMORY_MB", "512");
    const int ticks = importJet(f, damaged);
    qunsetenv("VELK_JET_MEMORY_MB");
    EXPECT_GT(ticks, 2) << "the window's thread waited for the reader";
    ASSERT_FALSE(f.prompter.messages().isEmpty());
    EXPECT_EQ(f.prompter.messages().last().text, JetReader::limitMessage());
    EXPECT_EQ(f.prompter.messages().last().icon, PromptIcon::Critical);
    f.window->activate();
    EXPECT_EQ(listed(f), 2);
    EXPECT_GT(f.logLines(QStringLiteral("mdbtools: ")), 0);
}

TEST(MainWindowMaintenance, AnnullaStopsTheImportOfAJetFile)
{
    WindowFixture f;
    twoPatients(f);
    ASSERT_TRUE(f.open());
    const QString damaged = f.folder.file(QStringLiteral("danneggiato.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(damaged, true));
    qputenv("VELK_JET_MEMORY_MB", "16384");
    QElapsedTimer clock;
    clock.start();
    importJet(f, damaged, [&f] {
        auto *progress = f.window->findChild<QProgressDialog *>(QStringLiteral("importa_mdb_avanzamento"));
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->isVisible());
        auto *annulla = progress->findChild<QPushButton *>();
        ASSERT_TRUE(annulla);
        EXPECT_EQ(annulla->text(), QStringLiteral("Annulla"));
        annulla->click();
    });
    qunsetenv("VELK_JET_MEMORY_MB");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("importazione interrotta: l'archivio è rimasto com'era"));
    f.window->activate();
    EXPECT_EQ(listed(f), 2);
}

TEST(MainWindowMaintenance, ABackupCopyIsRestoredFromTheMenu)
{
    WindowFixture f;
    twoPatients(f);
    ASSERT_TRUE(f.open());
    QAction *restore = f.window->action(QStringLiteral("ripristina_backup"));
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->text(), QStringLiteral("ripristina da copia di backup"));
    EXPECT_TRUE(restore->isEnabled());
    const QString copy = f.folder.file(QStringLiteral("copia.db"));
    ASSERT_TRUE(ArchiveBackup::copySqlite(f.folder.file(QStringLiteral("arc2003.db")), copy));
    ASSERT_TRUE(addPatient(*f.session->archive(), {QStringLiteral("VRDLCU70A41H501C"),
                                                   QStringLiteral("VERDI"), QStringLiteral("LUCIA")}));
    f.window->activate();
    EXPECT_EQ(listed(f), 3);

    // No: nothing changes.
    f.prompter.reply(copy).answer(PromptAnswer::No);
    restore->trigger();
    f.window->activate();
    EXPECT_EQ(listed(f), 3);

    f.prompter.reply(copy).answer(PromptAnswer::Yes);
    restore->trigger();
    ASSERT_TRUE(f.session->archive());
    EXPECT_TRUE(
        f.prompter.texts().last().startsWith(QStringLiteral("Archivio ripristinato dalla copia ") + copy))
        << f.prompter.texts().last().toStdString();
    f.window->activate();
    EXPECT_EQ(listed(f), 2);
    const QStringList kept =
        QDir(f.folder.path()).entryList({QStringLiteral("arc2003-prima-del-ripristino-*.db")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(f.logLines(QStringLiteral("archivio ripristinato; l'archivio sostituito è ")), 1);
}
