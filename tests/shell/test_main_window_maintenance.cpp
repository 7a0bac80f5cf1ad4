#include "ArchiveFixture.h"
#include "AutoBackup.h"
#include "WindowFixture.h"

#include <QAction>
#include <QFile>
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
