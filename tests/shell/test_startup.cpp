#include "ArchiveDb.h"
#include "ArchiveLocation.h"
#include "Database.h"
#include "DistributionTableUpdate.h"
#include "../data/PreviousTables.h"
#include "ServiceDb.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(StartUp, FirstStartOnAnEmptyFolderCreatesBothDatabases)
{
    ShellFixture f;
    auto session = f.start();
    ASSERT_TRUE(session);
    EXPECT_TRUE(QFile::exists(f.folder.file(QStringLiteral("arc2003.db"))));
    EXPECT_TRUE(QFile::exists(f.folder.file(QStringLiteral("service.db"))));
    EXPECT_TRUE(session->archive()->database().hasTable(QStringLiteral("eventi")));
    EXPECT_EQ(session->doctorCode.size(), 8);
    EXPECT_EQ(session->config.engine.intervals[0], 28);
    EXPECT_EQ(session->config.engine.intervals[6], 2);
    EXPECT_EQ(session->config.engine.intervals[8], 1);
    EXPECT_TRUE(f.prompter.messages().isEmpty());
    const QString log = f.folder.read(QStringLiteral("velklog.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral(">[start:frm_load]dati caricati")));
}

TEST(StartUp, MissingArchiveAfterTheFirstStartEndsWithItsMessage)
{
    ShellFixture f;
    {
        ASSERT_TRUE(f.start());
    }
    ASSERT_TRUE(QFile::remove(f.folder.file(QStringLiteral("arc2003.db"))));
    EXPECT_FALSE(f.start());
    ASSERT_EQ(f.prompter.messages().size(), 1);
    const QString text = f.prompter.messages().first().text;
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Attenzione: per ragioni ignote, l'archivio arc2003.db NON è presente")));
    EXPECT_TRUE(text.contains(f.folder.path() + QLatin1Char('/')));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Il programma adesso terminerà")));
    // nothing was recreated behind the doctor's back
    EXPECT_FALSE(QFile::exists(f.folder.file(QStringLiteral("arc2003.db"))));
}

TEST(StartUp, MissingServiceDatabaseEndsWithItsMessage)
{
    ShellFixture f;
    {
        ASSERT_TRUE(f.start());
    }
    ASSERT_TRUE(QFile::remove(f.folder.file(QStringLiteral("service.db"))));
    EXPECT_FALSE(f.start());
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.prompter.messages().first().title, QStringLiteral("Impossibile proseguire"));
    EXPECT_TRUE(f.prompter.messages().first().text.startsWith(
        QStringLiteral("Non reperibile il file di servizio: service.db nella cartella di lavoro\n")));
    EXPECT_FALSE(QFile::exists(f.folder.file(QStringLiteral("service.db"))));
}

TEST(StartUp, DiagnosticModeAndPasswordSkipFollowTheSettings)
{
    struct {
        const char *diagnostico, *nopass;
        bool diagnostic, skip;
    } cases[] = {{"0", "0", false, false}, {"-1", "-1", true, true}, {"1", "0", true, false}};
    for (const auto &c : cases) {
        ShellFixture f;
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("diagnostico"),
                              QString::fromLatin1(c.diagnostico));
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("nopass"),
                              QString::fromLatin1(c.nopass));
        if (!c.skip) // the access password is asked: the doctor sets one
            f.prompter.answer(PromptAnswer::Ok).reply(QStringLiteral("segreto1")).reply(QStringLiteral("segreto1"))
                .answer(PromptAnswer::Yes);
        auto session = f.start();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->diagnosticMode, c.diagnostic) << c.diagnostico;
        EXPECT_EQ(session->passwordSkip, c.skip) << c.nopass;
        EXPECT_EQ(f.prompter.texts().contains(QStringLiteral("Modalità diagnostica")), c.diagnostic);
    }
}

TEST(StartUp, ASecondInstanceIsRefused)
{
    ShellFixture f;
    auto first = f.start();
    ASSERT_TRUE(first);
    EXPECT_FALSE(f.start());
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("una istanza del programma risulta attualmente aperta"));
    first.reset();
    EXPECT_TRUE(f.start()); // the lock goes with the first instance
}

TEST(StartUp, DecimalSeparatorModeComesFromTheLocale)
{
    struct {
        QLocale locale;
        bool pointMode;
        const char *target;
    } cases[] = {{QLocale(QLocale::Italian, QLocale::Italy), false, "2,5"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), true, "2.5"}};
    for (const auto &c : cases) {
        LocaleScope scope(c.locale);
        ShellFixture f;
        auto session = f.start();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->decimalPointMode, c.pointMode);
        EXPECT_EQ(session->defaultTargetText(), QString::fromLatin1(c.target));
    }
}

TEST(StartUp, PendingRemoteRequestIsAppliedOnceAndCleared)
{
    ShellFixture f;
    {
        ASSERT_TRUE(f.start());
    }
    const QString remote = f.folder.file(QStringLiteral("remote.db"));
    {
        ASSERT_TRUE(ArchiveDb::create(remote));
        auto service = ServiceDb::open(f.folder.file(QStringLiteral("service.db")));
        ASSERT_TRUE(service);
        service->writeRecord({45, true, true, remote, QString()});
    }
    auto session = f.start();
    ASSERT_TRUE(session);
    EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("arc_remote")), QStringLiteral("1"));
    EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("arc_remote_path")), remote);
    EXPECT_FALSE(session->service()->record(45).switchOn);
    EXPECT_TRUE(session->location.remoteMode);
    EXPECT_TRUE(session->location.remoteConnected);
    EXPECT_EQ(session->location.archivePath, remote);
}

TEST(StartUp, UnreachableRemoteArchiveAsksBeforeOpeningTheLocalOne)
{
    for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        ShellFixture f;
        {
            ASSERT_TRUE(f.start());
        }
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("arc_remote"), QStringLiteral("1"));
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("arc_remote_path"),
                              f.folder.file(QStringLiteral("share/missing.db")));
        f.prompter.answer(answer);
        auto session = f.start();
        EXPECT_EQ(f.prompter.texts().last(),
                  QStringLiteral("connessione remota impossibile, aprire il database locale ?"));
        if (answer == PromptAnswer::Yes) {
            ASSERT_TRUE(session);
            EXPECT_EQ(session->location.archivePath, f.folder.file(QStringLiteral("arc2003.db")));
            EXPECT_TRUE(session->location.remoteMode);
            EXPECT_FALSE(session->location.remoteConnected);
        } else {
            EXPECT_FALSE(session);
        }
    }
}

TEST(StartUp, AnArchiveAddressWithAPasswordIsRefusedBeforeAnythingIsStored)
{
    // In the user part or in the query: refused alike.
    for (const char *form : {"postgresql://medico:segreta@127.0.0.1:1/velk",
                             "postgresql://medico@127.0.0.1:1/velk?password=segreta"}) {
        SCOPED_TRACE(form);
        const QString withPassword = QString::fromLatin1(form);
        const QString without = QStringLiteral("postgresql://medico@127.0.0.1:1/velk");
        ShellFixture f;
        {
            ASSERT_TRUE(f.start());
            auto service = ServiceDb::open(f.folder.file(QStringLiteral("service.db")));
            ASSERT_TRUE(service);
            service->writeRecord({45, true, true, withPassword, QString()});
        }
        auto session = f.start();
        ASSERT_TRUE(session); // on the local archive
        ASSERT_EQ(f.prompter.messages().size(), 1);
        EXPECT_TRUE(f.prompter.texts().first().startsWith(ArchiveLocation::passwordRefusedMessage(without)));
        EXPECT_FALSE(session->location.remoteMode);
        EXPECT_EQ(session->location.archivePath, f.folder.file(QStringLiteral("arc2003.db")));
        EXPECT_EQ(session->service()->record(45).testo, without);
        EXPECT_FALSE(session->service()->record(45).switchOn);
        session.reset();
        for (const char *file : {"Velk.ini", "velklog.txt", "service.db"}) {
            QFile stored(f.folder.file(QString::fromLatin1(file))); // no settings file at all is fine
            EXPECT_FALSE(stored.open(QIODevice::ReadOnly) && stored.readAll().contains("segreta")) << file;
        }

        // Kept in the settings by an earlier version: taken out there too.
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("arc_remote"), QStringLiteral("1"));
        f.settings().setValue(QStringLiteral("start"), QStringLiteral("arc_remote_path"), withPassword);
        f.prompter.answer(PromptAnswer::Yes); // the server cannot be reached: the local archive
        EXPECT_TRUE(f.start());
        EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("arc_remote_path")), without);
        EXPECT_TRUE(f.prompter.texts().contains(ArchiveLocation::passwordRefusedMessage(without)));
        EXPECT_FALSE(f.folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("segreta")));
        EXPECT_FALSE(f.folder.read(QStringLiteral("velklog.txt")).contains(QStringLiteral("segreta")));
    }
}

// A practice still on an earlier version's factory tables is offered the current ones,
// once: Yes updates them after a backup copy, No is remembered for those tables.
TEST(StartUp, EarlierFactoryDistributionTablesAreOfferedOnce)
{
    for (const PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
        ShellFixture f;
        {
            auto first = f.start();
            ASSERT_TRUE(first);
            ASSERT_TRUE(makePreviousFactoryTables(first->service()->database()));
        }
        f.prompter.answer(answer);
        auto session = f.start();
        ASSERT_TRUE(session);
        ASSERT_GE(f.prompter.messages().size(), 1);
        EXPECT_EQ(f.prompter.messages().first().text,
                  QStringLiteral("Sono disponibili tabelle di distribuzione aggiornate: aggiornare?"));
        const auto state = DistributionTableUpdate::state(session->service()->database());
        const QStringList backups = QDir(f.folder.file(QStringLiteral("backup"))).entryList(QDir::Files);
        if (answer == PromptAnswer::Yes) {
            EXPECT_EQ(state, DistributionTableUpdate::State::Current);
            ASSERT_EQ(backups.size(), 1);
            EXPECT_TRUE(backups.first().startsWith(QStringLiteral("service-2026-03-02-")));
            EXPECT_TRUE(f.folder.read(QStringLiteral("velklog.txt")).contains(QStringLiteral("tabelle di distribuzione aggiornate")));
        } else {
            EXPECT_EQ(state, DistributionTableUpdate::State::Earlier);
            EXPECT_TRUE(backups.isEmpty());
        }
        // the next start asks nothing
        session.reset();
        const qsizetype asked = f.prompter.messages().size();
        ASSERT_TRUE(f.start());
        EXPECT_EQ(f.prompter.messages().size(), asked);
    }
}
