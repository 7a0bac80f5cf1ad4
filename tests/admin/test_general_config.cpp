#include "ArchiveLocation.h"
#include "GeneralConfig.h"
#include "RemoteArchiveChoice.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

TEST(GeneralConfig, IntervalsSnapToTheirLimits)
{
    struct {
        int index;
        const char *typed;
        int shown;
    } cases[] = {
        {0, "99", 60}, {0, "2", 7}, {0, "14", 14}, {1, "7", 7},     {0, "7,4", 7}, {0, "7.6", 8},
        {2, "2", 3},   {3, "3", 3}, {2, "61", 60}, {4, "0", 1},     {5, "1", 1},   {5, "60", 60},
        {4, "abc", 1}, {0, "", 7},  {1, "-5", 7},  {5, " 12 ", 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GeneralConfig::snapInterval(c.index, QString::fromLatin1(c.typed)), c.shown)
            << c.index << " '" << c.typed << "'";
}

TEST(GeneralConfig, SavingWritesEveryRecord)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    GeneralConfigValues v;
    for (int i = 0; i < 7; ++i)
        v.messages[size_t(i)] = {QStringLiteral("messaggio %1").arg(i), i % 2 == 0};
    v.summaryLine = false;
    v.intervals = {60, 50, 40, 30, 20, 2};
    v.confirmCalculation = false;
    v.confirmNextControl = false;
    v.askBeforeMillewin = false;
    v.extraDays = 3;
    v.minimiseReentry = true;
    v.htmlReport = false;
    v.drawTablets = false;
    ASSERT_TRUE(GeneralConfig::save(*service, v));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(service->record(4 + i).testo, QStringLiteral("messaggio %1").arg(i));
        EXPECT_EQ(service->record(4 + i).switchOn, i % 2 == 0);
    }
    const int days[] = {60, 50, 40, 30, 20, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(service->record(11 + i).testo, QString::number(days[i])); // the unstable ones too
    for (int n : {17, 18, 19, 20, 65, 66})
        EXPECT_FALSE(service->record(n).switchOn) << n;
    EXPECT_TRUE(service->record(48).switchOn);
    EXPECT_EQ(service->record(42).descrizione, QStringLiteral("3"));
    // the dose engine reads back what was saved
    const EngineConfig engine = EngineConfig::fromServiceDb(*service, QStringLiteral("Dott. X"));
    EXPECT_EQ(engine.intervals[5], 2);
    EXPECT_EQ(engine.extraDays, 3);
    EXPECT_FALSE(engine.confirmCalculation);
}

namespace {

struct ChoiceFixture {
    TempFolder folder;
    Settings settings{folder.file(QStringLiteral("Velk.ini"))};
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    ArchiveLocationState location;
    bool network = true;
    RemoteArchiveChoice choice{settings, *service, prompter, location};
    ChoiceFixture()
    {
        choice.setNetworkTest([this](const QString &) { return network; });
    }
    QString start(const char *key) const
    {
        return settings.value(QStringLiteral("start"), QString::fromLatin1(key));
    }
};

} // namespace

TEST(RemoteArchiveChoice, AFileThatLooksLocalIsAskedAbout)
{
    struct {
        bool network;
        const char *file;
        bool asked;
        PromptAnswer answer;
        bool remote;
    } cases[] = {
        {true, "/mnt/studio/arc2003.db", false, PromptAnswer::Yes, true},
        {false, "/home/medico/arc2003.db", true, PromptAnswer::No, false},
        {false, "/home/medico/arc2003.db", true, PromptAnswer::Yes, true},
        {true, "/mnt/studio/altro.db", true, PromptAnswer::No, false},
    };
    for (const auto &c : cases) {
        ChoiceFixture f;
        f.network = c.network;
        f.choice.fileChosen(QString::fromLatin1(c.file));
        if (c.asked)
            f.prompter.answer(c.answer);
        EXPECT_EQ(f.choice.chooseRemote(), c.remote) << c.file;
        EXPECT_EQ(f.prompter.texts().contains(QStringLiteral(
                      "il percorso del file arc2003.db appare di tipo locale\nprocedere ugualmente?")),
                  c.asked)
            << c.file;
        EXPECT_EQ(f.start("arc_remote"), c.remote ? QStringLiteral("1") : QStringLiteral("0")) << c.file;
        EXPECT_EQ(f.start("arc_remote_path"), c.remote ? QString::fromLatin1(c.file) : QString()) << c.file;
    }
}

TEST(RemoteArchiveChoice, APostgresAddressIsRemoteAndCarriesNoPassword)
{
    ChoiceFixture f;
    f.network = false;
    EXPECT_FALSE(f.choice.addressTyped(QStringLiteral("postgresql://medico:segreto@server:5432/velk")));
    EXPECT_TRUE(f.prompter.texts().last().contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(f.choice.addressTyped(QStringLiteral("postgresql://medico@server:5432/velk?password=segreto")));
    EXPECT_TRUE(f.prompter.texts().last().contains(QStringLiteral("~/.pgpass")));
    EXPECT_TRUE(f.choice.path().isEmpty());
    EXPECT_FALSE(f.choice.addressTyped(QStringLiteral("server/velk")));
    EXPECT_TRUE(f.choice.path().isEmpty());
    ASSERT_TRUE(f.choice.addressTyped(QStringLiteral(" postgresql://medico@server:5432/velk ")));
    EXPECT_TRUE(f.choice.chooseRemote()); // no "looks local" question
    f.choice.setAutoLocal(true);
    ASSERT_TRUE(f.choice.save());
    EXPECT_TRUE(f.service->record(45).switchOn);
    EXPECT_EQ(f.service->record(45).testo, QStringLiteral("postgresql://medico@server:5432/velk"));
    EXPECT_TRUE(f.service->record(46).switchOn);
    EXPECT_TRUE(f.location.automaticFallback);
    EXPECT_FALSE(f.settings.path().isEmpty());
    EXPECT_FALSE(QString(f.folder.read(QStringLiteral("Velk.ini"))).contains(QStringLiteral("segreto")));

    // Back to the local archive: the pending request is withdrawn at once.
    f.choice.chooseLocal();
    EXPECT_EQ(f.start("arc_remote"), QStringLiteral("0"));
    EXPECT_FALSE(f.service->record(45).switchOn);
}

TEST(RemoteArchiveChoice, SavingUntouchedKeepsTheRecords)
{
    ChoiceFixture f;
    f.service->setSwitch(46, true);
    RemoteArchiveChoice again(f.settings, *f.service, f.prompter, f.location);
    ASSERT_TRUE(again.save());
    EXPECT_TRUE(f.service->record(46).switchOn);
    EXPECT_FALSE(f.service->record(45).switchOn);
    again.fileChosen(std::nullopt); // the file dialog cancelled: the path stays
    EXPECT_TRUE(f.prompter.texts().last().startsWith(
        QStringLiteral("connessione con archivio remoto non effettuata ")));
    EXPECT_TRUE(again.path().isEmpty());
}
