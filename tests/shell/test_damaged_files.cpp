#include "ArchiveFixture.h"
#include "ArchiveLocation.h"
#include "BadDataFiles.h"
#include "FirstStart.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString archiveOf(const ShellFixture &f)
{
    return f.folder.file(QStringLiteral("arc2003.db"));
}

QString serviceOf(const ShellFixture &f)
{
    return f.folder.file(QStringLiteral("service.db"));
}

} // namespace

// Every bad file in place of the archive, then of the service database: the start ends with
// a message that names what is wrong, logs it, and leaves the file byte for byte as it was.
TEST(DamagedFiles, AStartOnADamagedOrForeignDatabaseNamesTheCauseAndLeavesTheFile)
{
    for (const DataFileKind kind : {DataFileKind::Archive, DataFileKind::Service}) {
        for (const BadDataFile &bad : badDataFiles()) {
            SCOPED_TRACE(std::string(bad.name) +
                         (kind == DataFileKind::Archive ? " (archivio)" : " (servizio)"));
            ShellFixture f;
            {
                ASSERT_TRUE(f.start());
            }
            const QString path = kind == DataFileKind::Archive ? archiveOf(f) : serviceOf(f);
            ASSERT_TRUE(QFile::remove(path));
            bad.make(path, kind);
            const QByteArray before = fileBytes(path);
            EXPECT_FALSE(f.start());
            ASSERT_EQ(f.prompter.messages().size(), 1);
            const PromptMessage &m = f.prompter.messages().first();
            const QString cause =
                QStringLiteral("non può essere aperto: il file ") + QString::fromUtf8(bad.detail);
            if (kind == DataFileKind::Archive)
                EXPECT_TRUE(m.text.startsWith(
                    QStringLiteral("Attenzione: l'archivio arc2003.db nella cartella di lavoro ") + cause))
                    << m.text.toStdString();
            else
                EXPECT_TRUE(m.text.startsWith(
                    QStringLiteral("Il file di servizio service.db nella cartella di lavoro ") + cause))
                    << m.text.toStdString();
            EXPECT_FALSE(m.text.contains(QStringLiteral("NON è presente")));
            EXPECT_FALSE(m.text.contains(QStringLiteral("tabella messaggi")));
            EXPECT_TRUE(m.text.endsWith(QStringLiteral("Il programma adesso terminerà")));
            EXPECT_EQ(m.title, QStringLiteral("Impossibile proseguire"));
            EXPECT_EQ(fileBytes(path), before);
            EXPECT_TRUE(f.folder.read(QStringLiteral("velklog.txt"))
                            .contains(QStringLiteral(">[start:apri_archivio]")));
        }
    }
}

TEST(DamagedFiles, DamagedPagesOfTheTablesDoNotStopTheStartAndAreNotWrittenOver)
{
    // The start opens such an archive; the reads that meet the pages say so (see the
    // window tests). Nothing is written into the file.
    for (const QString &table : {QStringLiteral("clienti"), QStringLiteral("rilievi")}) {
        ShellFixture f;
        {
            auto s = f.start();
            ASSERT_TRUE(s);
            fillArchive(*s->archive(), 40);
            ASSERT_TRUE(s->archive()->refreshSearchKeys()); // as Velk keeps them: nothing left to fill
        }
        ASSERT_GT(damagePages(archiveOf(f), table), 0);
        const QByteArray before = fileBytes(archiveOf(f));
        {
            auto s = f.start();
            EXPECT_TRUE(s) << table.toStdString();
        }
        EXPECT_EQ(fileBytes(archiveOf(f)), before) << table.toStdString();
    }
}

TEST(DamagedFiles, AFolderVelkCannotWriteIsNotAnotherInstance)
{
    ShellFixture f;
    {
        ASSERT_TRUE(f.start());
    }
    // A data folder under a file can never be made, whoever runs the test.
    const QString blocked = f.folder.file(QStringLiteral("service.db")) + QStringLiteral("/Velk");
    auto session =
        std::make_unique<Session>(blocked, std::make_unique<Settings>(f.folder.file(QStringLiteral("x.ini"))),
                                  std::make_unique<FixedClock>(QDate(2026, 3, 2)));
    EXPECT_EQ(StartUp(*session, f.prompter).run(), StartUp::Outcome::End);
    EXPECT_EQ(f.prompter.texts().last(), StartUp::notWritableMessage(blocked));

    if (::geteuid() != 0) {
        // A folder without write permission (root writes anywhere: not tried then).
        const QByteArray archive = fileBytes(archiveOf(f));
        QFile::setPermissions(f.folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(f.start());
        EXPECT_EQ(f.prompter.texts().last(), StartUp::notWritableMessage(f.folder.path()));
        QFile::setPermissions(f.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(fileBytes(archiveOf(f)), archive);
    }
    EXPECT_FALSE(
        f.prompter.texts().contains(QStringLiteral("una istanza del programma risulta attualmente aperta")));
}

TEST(DamagedFiles, AUsedFolderThatLostBothDatabasesIsNotAFirstStart)
{
    ShellFixture f;
    {
        ASSERT_TRUE(f.start()); // its log now shows a start that went through
    }
    ASSERT_TRUE(QFile::remove(archiveOf(f)));
    ASSERT_TRUE(QFile::remove(serviceOf(f)));
    EXPECT_FALSE(f.start());
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.prompter.texts().first(),
              FirstStart::lostDatabasesMessage(f.folder.path(), {QStringLiteral("il registro velklog.txt")}));
    EXPECT_FALSE(QFile::exists(archiveOf(f)));
    EXPECT_FALSE(QFile::exists(serviceOf(f)));

    // Settings kept in the folder and backup copies tell the same, without the log.
    QFile::remove(f.folder.file(QStringLiteral("velklog.txt")));
    f.settings().setValue(QStringLiteral("start"), QStringLiteral("Width"), QStringLiteral("12000"));
    QDir(f.folder.path()).mkdir(QStringLiteral("backup"));
    EXPECT_EQ(FirstStart::traces(f.folder.path(), f.folder.file(QStringLiteral("Velk.ini"))),
              (QStringList{QStringLiteral("le impostazioni Velk.ini"), QStringLiteral("backup")}));
}

TEST(DamagedFiles, SettingsMadeBeforeTheFirstStartDoNotMakeTheFolderUsed)
{
    ShellFixture f;
    f.settings().setValue(QStringLiteral("start"), QStringLiteral("diagnostico"), QStringLiteral("0"));
    // A log of starts that never got through (a refusal, a first start cut short).
    QFile log(f.folder.file(QStringLiteral("velklog.txt")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("07:00:00>[start:frm_load]una istanza del programma risulta attualmente aperta\n");
    log.close();
    EXPECT_TRUE(f.start());
    EXPECT_TRUE(f.prompter.messages().isEmpty());
}
