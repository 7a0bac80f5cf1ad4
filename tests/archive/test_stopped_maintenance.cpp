// Backup, compaction and synchronisation stopped by the doctor at each point where they
// look: nothing is left half done.

#include "ArchiveBackup.h"
#include "ArchiveCompaction.h"
#include "ArchiveFixture.h"
#include "ArchiveSync.h"
#include "BadDataFiles.h"
#include "TaskControl.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

/// A control that asks to stop at the `at`-th report of the work (1 = the first).
struct StopAt {
    TaskControl control;
    int reports = 0;
    QStringList texts;
    explicit StopAt(int at)
    {
        control.setObserver([this, at](const TaskControl::State &state) {
            texts << state.text;
            if (++reports == at)
                control.stop();
        });
    }
};

struct Archives {
    TempFolder folder;
    QString local = folder.file(QStringLiteral("arc2003.db"));
    QString partner = folder.file(QStringLiteral("altro.db"));
    Archives()
    {
        auto l = ArchiveDb::create(local);
        fillArchive(*l, 60, 1);
        l->database().exec(QStringLiteral("DELETE FROM rilievi WHERE codice % 3 = 0"));
        auto p = ArchiveDb::create(partner);
        fillArchive(*p, 40, 2);
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST(StoppedMaintenance, ASynchronisationStoppedAtAnyStepLeavesBothFilesAsTheyWere)
{
    Archives a;
    const QByteArray local = fileBytes(a.local), partner = fileBytes(a.partner);
    const QStringList files = a.files();
    // Every report the merge makes, in turn; the last comes just before it writes.
    int steps = 0;
    for (int at = 1; at < 20; ++at) {
        SCOPED_TRACE(at);
        StopAt stop(at);
        QString error;
        const auto counts = ArchiveSync::run(a.local, a.partner, &error, false, &stop.control);
        if (stop.reports < at) {
            // Past its last report: this run was not stopped, and merged.
            steps = at - 1;
            ASSERT_TRUE(counts) << qPrintable(error);
            break;
        }
        EXPECT_FALSE(counts);
        EXPECT_EQ(error, ArchiveSync::stoppedMessage());
        EXPECT_EQ(fileBytes(a.local), local);
        EXPECT_EQ(fileBytes(a.partner), partner);
        EXPECT_EQ(a.files(), files);
    }
    EXPECT_GE(steps, 6);
    EXPECT_NE(fileBytes(a.local), local);
}

TEST(StoppedMaintenance, ABackupStoppedWhileCopyingOrCheckingLeavesNoFile)
{
    Archives a;
    const QString copy = a.folder.file(QStringLiteral("copia.db"));
    const QStringList files = a.files();
    const QByteArray archive = fileBytes(a.local);
    // 1: as the copy starts; 2: during it; 3: as the copy is checked.
    for (int at = 1; at <= 3; ++at) {
        SCOPED_TRACE(at);
        StopAt stop(at);
        QString error;
        EXPECT_FALSE(ArchiveBackup::copySqlite(a.local, copy, &error, 0, &stop.control));
        EXPECT_EQ(error, QStringLiteral("interrotto dall'utente"));
        EXPECT_EQ(a.files(), files);
        EXPECT_EQ(fileBytes(a.local), archive);
    }
    // Not stopped: the copy is there, checked.
    StopAt never(100);
    ASSERT_TRUE(ArchiveBackup::copySqlite(a.local, copy, nullptr, 0, &never.control));
    EXPECT_TRUE(ArchiveBackup::checkSqliteFile(copy));
    EXPECT_EQ(never.texts.first(), QStringLiteral("copia dell'archivio"));
    EXPECT_EQ(never.texts.last(), QStringLiteral("verifica della copia"));
}

TEST(StoppedMaintenance, ACompactionStoppedBeforeTheFileIsRewrittenLeavesItAsItWas)
{
    Archives a;
    const QByteArray before = fileBytes(a.local);
    // 1: while the archive is checked first; 2: as the rewriting starts.
    for (int at = 1; at <= 2; ++at) {
        SCOPED_TRACE(at);
        StopAt stop(at);
        const ArchiveCompaction::Outcome out = ArchiveCompaction::compact(a.local, &stop.control);
        EXPECT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::Stopped);
        EXPECT_EQ(ArchiveCompaction::message(out),
                  QStringLiteral("compattazione interrotta: l'archivio è rimasto com'era"));
        EXPECT_EQ(fileBytes(a.local), before);
    }
    // Once rewritten, the check afterwards runs to its end whatever is asked.
    StopAt late(3);
    const ArchiveCompaction::Outcome out = ArchiveCompaction::compact(a.local, &late.control);
    EXPECT_EQ(late.texts.last(), QStringLiteral("verifica dell'archivio compattato"));
    EXPECT_EQ(out.kind, ArchiveCompaction::Outcome::Kind::Done) << qPrintable(out.error);
    EXPECT_NE(fileBytes(a.local), before);
}
