#include "ArchiveDb.h"
#include "ArchiveLocation.h"
#include "Paths.h"
#include "PgTestServer.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kStart = QStringLiteral("start");
const QString kQuestion = QStringLiteral("connessione remota impossibile, aprire il database locale ?");

/// A data folder with its settings: each `open` is one start of the program.
struct LocationFixture {
    TempFolder folder;
    Settings settings{folder.file(QStringLiteral("Velk.ini"))};
    ScriptedPrompter prompter;
    ArchiveLocationState state;
    std::unique_ptr<ServiceDb> service;
    std::unique_ptr<ArchiveDb> archive;

    LocationFixture() { EXPECT_TRUE(open(true)); }

    bool open(bool create = false)
    {
        archive.reset();
        service.reset();
        state = ArchiveLocationState();
        ArchiveLocation location(settings, prompter, folder.path(), state);
        service = location.openService(create);
        if (service)
            archive = location.openArchive(create);
        return service && archive;
    }

    /// What the database-location window leaves for the next start.
    void requestRemote(const QString &path, bool automaticFallback)
    {
        auto s = ServiceDb::open(Paths::serviceFile(folder.path()));
        ASSERT_TRUE(s);
        s->writeRecord({45, true, true, path, QString()});
        s->setSwitch(46, automaticFallback);
    }

    QString local() const { return Paths::archiveFile(folder.path()); }
    int count(const QString &text) const { return int(prompter.texts().count(text)); }
};

void checkRemoteRequestAppliedOnce(const QString &remote)
{
    LocationFixture f;
    f.requestRemote(remote, false);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.settings.value(kStart, QStringLiteral("arc_remote")), QStringLiteral("1"));
    EXPECT_EQ(f.settings.value(kStart, QStringLiteral("arc_remote_path")), remote);
    EXPECT_FALSE(f.service->record(45).switchOn);
    EXPECT_EQ(f.state.archivePath, remote);
    EXPECT_EQ(f.state.indicator(), ArchiveLocationState::Indicator::Connected);
    EXPECT_TRUE(f.state.usingRecordedRemote());
    EXPECT_EQ(f.archive->location(), remote);

    // The next start follows the settings; the cleared request is not applied again.
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.state.archivePath, remote);
    EXPECT_TRUE(f.state.remoteConnected);
    EXPECT_FALSE(f.state.automaticFallback);
    EXPECT_TRUE(f.prompter.messages().isEmpty());
}

} // namespace

TEST(ArchiveLocation, RemoteRequestOnAShareIsAppliedOnceAndCleared)
{
    TempFolder share;
    const QString remote = share.file(QStringLiteral("arc2003.db"));
    ASSERT_TRUE(ArchiveDb::create(remote));
    checkRemoteRequestAppliedOnce(remote);
}

TEST(ArchiveLocation, RemoteRequestOnPostgresIsAppliedOnceAndCleared)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    ASSERT_TRUE(ArchiveDb::create(pg.address()));
    checkRemoteRequestAppliedOnce(pg.address());
}

TEST(ArchiveLocation, UnreachableRemoteFallsBackToTheLocalArchive)
{
    struct {
        const char *name;
        bool automatic;
        std::optional<PromptAnswer> answer;
        bool opened;
    } cases[] = {{"asked, Yes", false, PromptAnswer::Yes, true},
                 {"asked, No", false, PromptAnswer::No, false},
                 {"asked, Cancel", false, PromptAnswer::Cancel, false},
                 {"automatic (record 46)", true, std::nullopt, true}};
    const QString unreachable[] = {QStringLiteral("/nonexistent/share/arc2003.db"),
                                   QStringLiteral("postgresql://velk@127.0.0.1:1/velk")};
    for (const auto &c : cases)
        for (const QString &remote : unreachable) {
            SCOPED_TRACE(std::string(c.name) + " " + remote.toStdString());
            LocationFixture f;
            f.requestRemote(remote, c.automatic);
            if (c.answer)
                f.prompter.answer(*c.answer);
            EXPECT_EQ(f.open(), c.opened);
            EXPECT_EQ(f.count(kQuestion), c.automatic ? 0 : 1);
            if (c.answer) {
                EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Server non disponibile"));
            }
            EXPECT_TRUE(f.state.remoteMode);
            EXPECT_FALSE(f.state.remoteConnected);
            if (c.opened) {
                EXPECT_EQ(f.state.archivePath, f.local());
                EXPECT_EQ(f.state.indicator(), ArchiveLocationState::Indicator::NotConnected);
                EXPECT_FALSE(f.state.usingRecordedRemote());
            }
        }
}

TEST(ArchiveLocation, FallbackToAMissingLocalArchiveEndsInsteadOfAskingAgain)
{
    for (bool automatic : {false, true}) {
        LocationFixture f;
        f.requestRemote(QStringLiteral("/nonexistent/share/arc2003.db"), automatic);
        ASSERT_TRUE(QFile::remove(f.local()));
        if (!automatic)
            f.prompter.answer(PromptAnswer::Yes);
        EXPECT_FALSE(f.open());
        EXPECT_EQ(f.count(kQuestion), automatic ? 0 : 1);
        ASSERT_FALSE(f.prompter.messages().isEmpty());
        EXPECT_EQ(f.prompter.messages().last().text, ArchiveLocation::missingArchiveMessage(f.folder.path()));
        EXPECT_FALSE(QFile::exists(f.local())); // nothing made behind the doctor's back
    }
}

TEST(ArchiveLocation, UnreadableLocalArchiveEndsWithItsErrorAndNoRemoteQuestion)
{
    LocationFixture f;
    {
        QFile file(f.local());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("questo non è un archivio, solo testo scritto a mano per errore");
    }
    const QByteArray before = [&] {
        QFile file(f.local());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_FALSE(f.open());
    ASSERT_EQ(f.prompter.messages().size(), 1);
    // Named for what it is, never as a missing archive, and left as it was.
    EXPECT_EQ(f.prompter.messages().first().text,
              ArchiveLocation::unusableArchiveMessage(
                  f.folder.path(), QStringLiteral("non è un database: è danneggiato o è un file "
                                                  "di altro tipo")));
    QFile file(f.local());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(ArchiveLocation, ServiceOptionLabelsTheStatusBarAndTheLocalServiceIsUsed)
{
    struct {
        const char *option;
        const char *text;
        const char *tip;
    } cases[] = {
        {nullptr, "impostazioni su locale",
         "Le impostazione del programma sono proprie per ciascun utente di questo PC"},
        {"0", "impostazioni su locale",
         "Le impostazione del programma sono proprie per ciascun utente di questo PC"},
        {"1", "impostazioni da remoto", "Le impostazione del programma sono ricavate dal server remoto"},
        {"2", "impostazioni condivise",
         "Le impostazione del programma sono condivise con gli altri utenti di questa macchina"}};
    for (const auto &c : cases) {
        LocationFixture f;
        if (c.option)
            f.settings.setValue(kStart, QStringLiteral("service_option"), QString::fromLatin1(c.option));
        f.settings.setValue(kStart, QStringLiteral("service_shared_path"), QStringLiteral("/elsewhere"));
        ASSERT_TRUE(f.open());
        EXPECT_EQ(ArchiveLocation::serviceOptionText(f.state.serviceOption), QString::fromUtf8(c.text));
        EXPECT_EQ(ArchiveLocation::serviceOptionTip(f.state.serviceOption), QString::fromUtf8(c.tip));
        EXPECT_EQ(f.service->path(), Paths::serviceFile(f.folder.path()));
        EXPECT_EQ(f.state.archivePath, f.local());
        EXPECT_EQ(f.state.indicator(), ArchiveLocationState::Indicator::None);
    }
}

TEST(ArchiveLocation, RemoteSettingsLeaveAPendingRequestAlone)
{
    // "impostazioni da remoto": the request of record 45 is neither applied nor cleared.
    LocationFixture f;
    TempFolder share;
    const QString remote = share.file(QStringLiteral("arc2003.db"));
    ASSERT_TRUE(ArchiveDb::create(remote));
    f.requestRemote(remote, false);
    f.settings.setValue(kStart, QStringLiteral("service_option"), QStringLiteral("1"));
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.service->record(45).switchOn);
    EXPECT_FALSE(f.settings.contains(kStart, QStringLiteral("arc_remote")));
    EXPECT_EQ(f.state.archivePath, f.local());
}

TEST(ArchiveLocation, MissingServiceDatabaseWithRemoteSettingsAsksThenEnds)
{
    LocationFixture f;
    f.settings.setValue(kStart, QStringLiteral("service_option"), QStringLiteral("1"));
    ASSERT_TRUE(QFile::remove(Paths::serviceFile(f.folder.path())));
    f.prompter.answer(PromptAnswer::Yes);
    EXPECT_FALSE(f.open());
    ASSERT_EQ(f.prompter.messages().size(), 2);
    EXPECT_EQ(f.prompter.messages().at(0).title, QStringLiteral("Problemi sulla connessione remota"));
    EXPECT_EQ(f.prompter.messages().at(1).title, QStringLiteral("Impossibile proseguire"));
    EXPECT_FALSE(QFile::exists(Paths::serviceFile(f.folder.path())));
}

TEST(ArchiveLocation, ActiveDatabaseTextSaysWhetherTheRemoteArchiveIsConnected)
{
    ArchiveLocationState s;
    s.archivePath = QStringLiteral("/home/medico/arc2003.db");
    EXPECT_EQ(s.activeDatabaseText(), s.archivePath);
    s.remoteMode = true;
    EXPECT_EQ(s.activeDatabaseText(),
              s.archivePath + QStringLiteral("\nconnessione con database remoto non riuscita"));
    s.remoteConnected = true;
    EXPECT_EQ(s.activeDatabaseText(),
              s.archivePath + QStringLiteral("\nindicato come database remoto: connessione in atto"));
    EXPECT_EQ(ArchiveLocation::connectedTip(s.archivePath),
              QStringLiteral("Connessessione con /home/medico/arc2003.db effettuata"));
}
