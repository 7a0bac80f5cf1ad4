#include "AppConfig.h"
#include "GeneralConfig.h"
#include "PasswordMarks.h"
#include "PasswordStore.h"
#include "ResetPasswordCommand.h"
#include "ServiceDb.h"
#include "ShellFixture.h"
#include "UserStore.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <variant>

namespace {

/// One step a user takes at start-up: a button (`PromptAnswer`), a typed text or a
/// choice in the user list (QString), or Esc (nullptr).
using Step = std::variant<PromptAnswer, const char *, std::nullptr_t>;

/// A data folder that was started once, with the given users and passwords.
void prepare(ShellFixture &f, const QStringList &names, const QList<std::pair<int, QString>> &passwords,
             const char *nopass)
{
    {
        ASSERT_TRUE(f.start());
    }
    auto service = ServiceDb::open(f.folder.file(QStringLiteral("service.db")));
    ASSERT_TRUE(service);
    ASSERT_TRUE(UserStore(*service).setNames(names));
    Settings settings = f.settings();
    PasswordStore store(settings);
    for (const auto &[user, password] : passwords)
        ASSERT_TRUE(store.set(user, password));
    settings.setValue(QStringLiteral("start"), QStringLiteral("nopass"), QString::fromLatin1(nopass));
}

} // namespace

TEST(AccessAtStartUp, UsersAndPasswordDecideWhoIsIn)
{
    const QStringList one = {QStringLiteral("Dott. Uno"), QString(), QString()};
    const QStringList three = {QStringLiteral("Dott. Uno"), QStringLiteral("Dott.ssa Due"),
                               QStringLiteral("Dott. Tre")};
    const QStringList twoOfThree = {QStringLiteral("Dott. Uno"), QStringLiteral("Dott.ssa Due"), QString()};
    const QString pw1 = QStringLiteral("primo111"), pw2 = QStringLiteral("secondo2");
    const QString missing =
        QStringLiteral("Attenzione\nNessuna password attualmente impostata.\n"
                       "In ossequio alla normativa vigente è indispensabile settare una password "
                       "valida");
    struct {
        const char *what;
        QStringList names;
        QList<std::pair<int, QString>> passwords;
        const char *nopass;
        std::vector<Step> steps;
        bool ready;
        int user;
        const char *doctor;
        QStringList shown; // the messages the user read (texts of questions and inputs included)
    } cases[] = {
        {"nopass: nothing is asked", one, {{0, pw1}}, "-1", {}, true, 0, "Dott. Uno", {}},
        {"one user, right password",
         one,
         {{0, pw1}},
         "0",
         {" primo111"},
         true,
         0,
         "Dott. Uno",
         {QStringLiteral("digitare la password di accesso")}},
        {"one user, no password: Cancel ends", one, {}, "0", {PromptAnswer::Cancel}, false, 0, "", {missing}},
        {"one user, no password: one is set",
         one,
         {},
         "0",
         {PromptAnswer::Ok, "nuova123", "nuova123", PromptAnswer::Yes},
         true,
         0,
         "Dott. Uno",
         {missing, QStringLiteral("inserire la nuova password"),
          QStringLiteral("digitare di nuovo la nuova password, per conferma"),
          QStringLiteral("La nuova password di accesso è sensibile ai caratteri minuscoli o maiuscoli\n"
                         "confermate la scelta?")}},
        {"wrong thrice ends",
         one,
         {{0, pw1}},
         "0",
         {"Primo111", "x", "primo11"},
         false,
         0,
         "",
         {QStringLiteral("digitare la password di accesso"),
          QStringLiteral("password non corretta. Restano 2 tentativi"),
          QStringLiteral("digitare la password di accesso"),
          QStringLiteral("password non corretta. Resta 1 tentativo"),
          QStringLiteral("digitare la password di accesso")}},
        {"Esc in the password window ends",
         one,
         {{0, pw1}},
         "0",
         {nullptr},
         false,
         0,
         "",
         {QStringLiteral("digitare la password di accesso")}},
        {"three users: the second",
         three,
         {{1, pw1}, {2, pw2}},
         "0",
         {"2", "secondo2"},
         true,
         2,
         "Dott.ssa Due",
         {QStringLiteral("1 - Dott. Uno\n2 - Dott.ssa Due\n3 - Dott. Tre"),
          QStringLiteral("digitare la password di accesso")}},
        {"the second user's password is not the first's",
         three,
         {{1, pw1}, {2, pw2}},
         "0",
         {"2", "primo111", "secondo2"},
         true,
         2,
         "Dott.ssa Due",
         {QStringLiteral("1 - Dott. Uno\n2 - Dott.ssa Due\n3 - Dott. Tre"),
          QStringLiteral("digitare la password di accesso"),
          QStringLiteral("password non corretta. Restano 2 tentativi"),
          QStringLiteral("digitare la password di accesso")}},
        {"a key of nobody does nothing",
         twoOfThree,
         {{1, pw1}},
         "0",
         {"3", "1", "primo111"},
         true,
         1,
         "Dott. Uno",
         {QStringLiteral("1 - Dott. Uno\n2 - Dott.ssa Due\n3 - "),
          QStringLiteral("1 - Dott. Uno\n2 - Dott.ssa Due\n3 - "),
          QStringLiteral("digitare la password di accesso")}},
        {"ESCI in the user list ends",
         three,
         {{1, pw1}},
         "0",
         {nullptr},
         false,
         0,
         "",
         {QStringLiteral("1 - Dott. Uno\n2 - Dott.ssa Due\n3 - Dott. Tre")}},
        {"nopass with three users: the first, no list",
         three,
         {{1, pw1}},
         "-1",
         {},
         true,
         1,
         "Dott. Uno",
         {}},
    };
    for (const auto &c : cases) {
        ShellFixture f;
        prepare(f, c.names, c.passwords, c.nopass);
        for (const Step &step : c.steps) {
            if (const auto *a = std::get_if<PromptAnswer>(&step))
                f.prompter.answer(*a);
            else if (const auto *t = std::get_if<const char *>(&step))
                f.prompter.reply(QString::fromLatin1(*t));
            else
                f.prompter.reply(QVariant());
        }
        auto session = f.start();
        EXPECT_EQ(bool(session), c.ready) << c.what;
        EXPECT_EQ(f.prompter.pending(), 0) << c.what;
        EXPECT_EQ(f.prompter.texts(), c.shown) << c.what;
        if (session) {
            EXPECT_EQ(session->currentUser, c.user) << c.what;
            EXPECT_EQ(session->doctorName, QString::fromUtf8(c.doctor)) << c.what;
            // the reports are signed by that doctor
            EXPECT_EQ(session->config.engine.doctorName, QString::fromUtf8(c.doctor)) << c.what;
        }
        // nothing of a password reaches the log or stays in clear in the settings
        const QString log = f.folder.read(QStringLiteral("velklog.txt"));
        const QString ini = f.folder.read(QStringLiteral("Velk.ini"));
        for (const char *secret : {"primo111", "secondo2", "nuova123"}) {
            EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << c.what;
            EXPECT_FALSE(ini.contains(QString::fromLatin1(secret))) << c.what;
        }
    }
}

TEST(AccessAtStartUp, ANewDataFolderAsksTheDoctorsNameOnce)
{
    ShellFixture f;
    f.doctor.clear(); // the questions of the prompter, as a scripted start answers them
    f.prompter.reply(QString()).reply(QStringLiteral("  Dott. Mario Rossi "));
    {
        auto session = f.start();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->doctorName, QStringLiteral("Dott. Mario Rossi"));
        EXPECT_EQ(UserStore(*session->service()).names(),
                  (QStringList{QStringLiteral("Dott. Mario Rossi"), QString(), QString()}));
    }
    EXPECT_EQ(f.prompter.pending(), 0);
    const int asked = int(f.prompter.messages().size());
    auto again = f.start();
    ASSERT_TRUE(again);
    EXPECT_EQ(f.prompter.messages().size(), asked); // named: not asked again
    EXPECT_EQ(again->doctorName, QStringLiteral("Dott. Mario Rossi"));
}

TEST(AccessAtStartUp, GivingUpTheNameEndsAndAsksAgainNextTime)
{
    ShellFixture f;
    f.doctor.clear();
    f.prompter.reply(QVariant());
    EXPECT_FALSE(f.start());
    f.prompter.reply(QStringLiteral("Dott. Bruno Neri"));
    auto session = f.start();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->doctorName, QStringLiteral("Dott. Bruno Neri"));
}

TEST(GeneralConfiguration, SavedValuesAreReadBackAtTheNextStart)
{
    ShellFixture f;
    GeneralConfigValues v;
    {
        auto session = f.start();
        ASSERT_TRUE(session);
        v = GeneralConfig::fromMemory(session->config.engine, session->config.askBeforeMillewin,
                                      session->config.htmlReport, session->config.drawTablets);
        for (int i = 0; i < 7; ++i) {
            v.messages[size_t(i)].text = QStringLiteral("Testo numero %1 del referto").arg(i + 1);
            v.messages[size_t(i)].on = i != 3;
        }
        v.summaryLine = !v.summaryLine;
        v.intervals = {45, 30, 20, 10, 5, 2};
        v.confirmCalculation = !v.confirmCalculation;
        v.confirmNextControl = !v.confirmNextControl;
        v.askBeforeMillewin = !v.askBeforeMillewin;
        v.extraDays = 3;
        v.minimiseReentry = !v.minimiseReentry;
        v.htmlReport = !v.htmlReport;
        v.drawTablets = !v.drawTablets;
        ASSERT_TRUE(GeneralConfig::save(*session->service(), v));
    }
    auto session = f.start();
    ASSERT_TRUE(session);
    const AppConfig &c = session->config;
    const GeneralConfigValues back =
        GeneralConfig::fromMemory(c.engine, c.askBeforeMillewin, c.htmlReport, c.drawTablets);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(back.messages[size_t(i)].text, v.messages[size_t(i)].text) << i;
        EXPECT_EQ(back.messages[size_t(i)].on, v.messages[size_t(i)].on) << i;
    }
    EXPECT_EQ(back.summaryLine, v.summaryLine);
    EXPECT_EQ(back.intervals, v.intervals);
    EXPECT_EQ(back.confirmCalculation, v.confirmCalculation);
    EXPECT_EQ(back.confirmNextControl, v.confirmNextControl);
    EXPECT_EQ(back.askBeforeMillewin, v.askBeforeMillewin);
    EXPECT_EQ(back.extraDays, 3);
    EXPECT_EQ(back.minimiseReentry, v.minimiseReentry);
    EXPECT_EQ(back.htmlReport, v.htmlReport);
    EXPECT_EQ(back.drawTablets, v.drawTablets);
}

// The data folder knows that a user has a password: settings that lost it (the hash
// removed, damaged, or another settings file) do not lead to "set a new password" but to
// the administrator's recovery, which is logged; after it a new password is set as usual.
TEST(AccessAtStartUp, SettingsThatLostAPasswordLeadToTheAdministratorsRecovery)
{
    const QStringList one = {QStringLiteral("Dott. Uno"), QString(), QString()};
    const QString missing =
        QStringLiteral("Attenzione\nNessuna password attualmente impostata.\n"
                       "In ossequio alla normativa vigente è indispensabile settare una password "
                       "valida");
    for (const char *loss : {"hash removed", "hash damaged", "another settings file"}) {
        SCOPED_TRACE(loss);
        ShellFixture f;
        prepare(f, one, {{0, QStringLiteral("primo111")}}, "0");
        // A start with the right password: the folder records that user 1 has one (the
        // password was set by an earlier Velk, which did not).
        f.prompter.reply(QStringLiteral("primo111"));
        ASSERT_TRUE(f.start());
        {
            Settings settings = f.settings();
            if (QByteArray(loss) == "hash removed")
                settings.setValue(QStringLiteral("pw"), QStringLiteral("p1"), QString());
            else if (QByteArray(loss) == "hash damaged")
                settings.setValue(QStringLiteral("pw"), QStringLiteral("p1"),
                                  QStringLiteral("$argon2id$v=19$rotto"));
        }
        if (QByteArray(loss) == "another settings file") {
            ASSERT_TRUE(QFile::remove(f.folder.file(QStringLiteral("Velk.ini"))));
            f.settings().setValue(QStringLiteral("start"), QStringLiteral("nopass"), QStringLiteral("0"));
        }
        const QString before = f.settings().value(QStringLiteral("pw"), QStringLiteral("p1"));

        const qsizetype asked = f.prompter.messages().size();
        EXPECT_FALSE(f.start());
        const QStringList shown = f.prompter.texts().mid(asked);
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            shown.first().startsWith(QStringLiteral("Per l'utente 1 (Dott. Uno) è impostata una password di "
                                                    "accesso, ma le impostazioni di Velk in uso (") +
                                     f.folder.file(QStringLiteral("Velk.ini"))))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QStringLiteral("velk-cli reset-password --home ") +
                                           f.folder.path() + QStringLiteral(" --user 1")));
        EXPECT_EQ(f.settings().value(QStringLiteral("pw"), QStringLiteral("p1")), before);
        EXPECT_TRUE(f.folder.read(QStringLiteral("velklog.txt"))
                        .contains(QStringLiteral("Per l'utente 1 (Dott. Uno)")));

        // The administrator's recovery: not while Velk holds the folder, then logged.
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const QStringList reset = {QStringLiteral("--home"), f.folder.path(), QStringLiteral("--user"),
                                   QStringLiteral("1")};
        {
            auto running = f.makeSession();
            ASSERT_TRUE(running->lockInstance());
            EXPECT_EQ(runResetPasswordCommand(reset, out, err), 1);
        }
        EXPECT_EQ(runResetPasswordCommand({QStringLiteral("--home"), f.folder.path(),
                                           QStringLiteral("--user"), QStringLiteral("2")},
                                          out, err),
                  1);
        EXPECT_EQ(runResetPasswordCommand(reset, out, err), 0) << errText.toStdString();
        out.flush();
        EXPECT_TRUE(
            outText.contains(QStringLiteral("La password dell'utente 1 (Dott. Uno) è stata azzerata")));
        EXPECT_TRUE(
            f.folder.read(QStringLiteral("velklog.txt"))
                .contains(QStringLiteral("password dell'utente 1 (Dott. Uno) azzerata dall'amministratore")));

        // The next start asks for a new one, as for a folder that never had one.
        f.settings().setValue(QStringLiteral("pw"), QStringLiteral("p1"), QString());
        f.prompter.answer(PromptAnswer::Ok)
            .reply(QStringLiteral("nuova123"))
            .reply(QStringLiteral("nuova123"))
            .answer(PromptAnswer::Yes);
        const qsizetype now = f.prompter.messages().size();
        EXPECT_TRUE(f.start());
        EXPECT_EQ(f.prompter.texts().value(now), missing);
        EXPECT_EQ(f.prompter.pending(), 0);
        // And the folder knows it again.
        auto service = ServiceDb::open(f.folder.file(QStringLiteral("service.db")));
        EXPECT_TRUE(PasswordMarks(*service).isSet(1));
    }
}
