#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "ChildRun.h"
#include "Database.h"
#include "FolderLock.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

qint64 patients(const QString &archive)
{
    auto db = ArchiveDb::open(archive);
    return db ? db->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toLongLong() : -1;
}

// A data folder whose archive had 20 patients when it was copied into `backup`, 50 since,
// and a long write cut short: its journal beside it.
struct CrashedFolder {
    TempFolder folder;
    QString home = folder.file(QStringLiteral("dati"));
    QString archive = QDir(home).filePath(QStringLiteral("arc2003.db"));
    QString journal = archive + QStringLiteral("-journal");
    QString backup = folder.file(QStringLiteral("arc2003-2026-03-01.db"));

    bool make()
    {
        if (runChild(QStringLiteral(VELK_START_CHILD), {home}).status != 0)
            return false;
        {
            auto db = ArchiveDb::open(archive);
            if (!db || fillArchive(*db, 20, 1) != 20)
                return false;
        }
        if (!ArchiveBackup::copySqlite(archive, backup))
            return false;
        {
            auto db = ArchiveDb::open(archive);
            for (int i = 0; db && i < 30; ++i)
                if (!addPatient(*db, {QStringLiteral("NUOVO%1").arg(i), QStringLiteral("VERDI"),
                                      QStringLiteral("ADA")}))
                    return false;
        }
        const ChildRun cut = runChild(QStringLiteral(VELK_HOT_JOURNAL_CHILD), {archive});
        return cut.killed && QFileInfo(journal).size() > 0;
    }
};

QStringList named(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

} // namespace

// The doctor puts the backup in place by hand, as the README used to say: the journal of
// the old archive is not rolled into the copy, and Velk says so and names it.
TEST(Restore, AJournalWrittenForTheOldArchiveIsNotAppliedToACopyPutInPlaceByHand)
{
    CrashedFolder f;
    ASSERT_TRUE(f.make());
    ASSERT_TRUE(QFile::remove(f.archive));
    ASSERT_TRUE(QFile::copy(f.backup, f.archive));

    const ChildRun start = runChild(QStringLiteral(VELK_START_CHILD), {f.home});
    EXPECT_EQ(start.status, 0) << start.err.toStdString();
    EXPECT_TRUE(
        start.err.contains(QStringLiteral("messaggio: Accanto all'archivio c'erano file lasciati da una "
                                          "scrittura interrotta")))
        << start.err.toStdString();
    EXPECT_TRUE(start.err.contains(f.journal)) << start.err.toStdString();
    EXPECT_FALSE(QFile::exists(f.journal));
    EXPECT_EQ(named(f.home, QStringLiteral("arc2003.db-journal.scartato-*")).size(), 1);
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(f.archive));
    EXPECT_EQ(patients(f.archive), 20);
    EXPECT_TRUE(QDir(f.home).entryList({QStringLiteral("velklog.txt")}).size() == 1);
}

// A journal that belongs to the archive is the archive's: Velk leaves it to SQLite, which
// takes the write that was cut short back.
TEST(Restore, TheArchivesOwnJournalIsStillApplied)
{
    CrashedFolder f;
    ASSERT_TRUE(f.make());
    const ChildRun start = runChild(QStringLiteral(VELK_START_CHILD), {f.home});
    EXPECT_EQ(start.status, 0) << start.err.toStdString();
    EXPECT_FALSE(start.err.contains(QStringLiteral("Accanto all'archivio"))) << start.err.toStdString();
    EXPECT_TRUE(named(f.home, QStringLiteral("*.scartato-*")).isEmpty());
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(f.archive));
    EXPECT_EQ(patients(f.archive), 50);
    auto db = ArchiveDb::open(f.archive);
    EXPECT_EQ(
        db->database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE cognome = 'SCRITTURA INTERROTTA'"))
            .toInt(),
        0);
}

// velk-cli restore checks the copy, keeps the archive it replaces with its journal, and
// says what it did; nothing is lost on either side.
TEST(Restore, TheCommandPutsACheckedCopyInPlaceAndKeepsTheArchiveItReplaces)
{
    CrashedFolder f;
    ASSERT_TRUE(f.make());

    // What is not a whole archive of Velk's is refused, and the archive stays as it was.
    const QString service = QDir(f.home).filePath(QStringLiteral("service.db"));
    const QString truncated = f.folder.file(QStringLiteral("troncata.db"));
    {
        QFile in(f.backup);
        QFile out(truncated);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    for (const QString &bad : {service, truncated, f.folder.file(QStringLiteral("manca.db"))}) {
        const ChildRun refused = cli({QStringLiteral("restore"), QStringLiteral("--home"), f.home, bad});
        EXPECT_EQ(refused.status, 1) << bad.toStdString() << refused.err.toStdString();
        EXPECT_TRUE(QFile::exists(f.journal)) << bad.toStdString();
        EXPECT_TRUE(named(f.home, QStringLiteral("arc2003-prima-del-ripristino-*")).isEmpty());
    }
    {
        // Not while Velk works in the folder.
        FolderLock velk(f.home);
        ASSERT_EQ(velk.take(false), FolderLock::Outcome::Taken);
        const ChildRun busy = cli({QStringLiteral("restore"), QStringLiteral("--home"), f.home, f.backup});
        EXPECT_EQ(busy.status, 1);
        EXPECT_TRUE(busy.err.contains(QStringLiteral("è in uso"))) << busy.err.toStdString();
    }

    const ChildRun r = cli({QStringLiteral("restore"), QStringLiteral("--home"), f.home, f.backup});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList kept = named(f.home, QStringLiteral("arc2003-prima-del-ripristino-*.db"));
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = QDir(f.home).filePath(kept.first());
    EXPECT_TRUE(r.out.contains(QStringLiteral("Archivio ripristinato dalla copia ") + f.backup))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("20 pazienti"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("conservato come ") + keptPath)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(keptPath + QStringLiteral("-journal"))) << r.out.toStdString();

    // The restored archive: the copy, whole, with no journal beside it.
    EXPECT_FALSE(QFile::exists(f.journal));
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(f.archive));
    EXPECT_EQ(patients(f.archive), 20);
    // The archive replaced: with its own journal, SQLite takes its cut write back.
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(keptPath));
    EXPECT_EQ(patients(keptPath), 50);
    // And Velk starts on it without a word about journals.
    const ChildRun start = runChild(QStringLiteral(VELK_START_CHILD), {f.home});
    EXPECT_EQ(start.status, 0) << start.err.toStdString();
    EXPECT_FALSE(start.err.contains(QStringLiteral("Accanto all'archivio"))) << start.err.toStdString();
    EXPECT_TRUE(QFile(QDir(f.home).filePath(QStringLiteral("velklog.txt"))).open(QIODevice::ReadOnly));
}
