#include "ConnectionString.h"
#include "DiagnosticLog.h"
#include "MillewinAccount.h"
#include "MillewinConnection.h"
#include "MillewinFixture.h"
#include "MillewinLogin.h"
#include "MillewinModes.h"
#include "MillewinState.h"
#include "ScriptedPrompter.h"
#include "SecretStore.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>

namespace {

QString logText(const TempFolder &folder)
{
    return folder.read(QStringLiteral("velklog.txt"));
}

} // namespace

TEST(MillewinConnection, TheStringInForceIsTheStoredOneOrTheOneBuiltFromTheAccount)
{
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    const MillewinAccount account{QStringLiteral("dba"), QStringLiteral("qix")};
    EXPECT_EQ(MillewinModes::stringInForce(settings, account), ConnectionString::modes().at(0).connect);
    settings.setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                      QStringLiteral("DSN=altro;UID=u;"));
    EXPECT_EQ(MillewinModes::stringInForce(settings, {QStringLiteral("nuovo"), QStringLiteral("x")}),
              QStringLiteral("DSN=altro;UID=u;"));
}

TEST(MillewinConnection, ThePostgresModeOpensTheDataSourceAndStatementsBindTheirValues)
{
    VELK_REQUIRE_MILLEWIN();
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    ScriptedPrompter prompter;
    QString inForce;
    MillewinModes::scegli_modo(ConnectionString::modes().at(2), settings, prompter, inForce);
    EXPECT_EQ(settings.value(QStringLiteral("Config"), QStringLiteral("millemode")),
              QStringLiteral("MillePS"));
    EXPECT_EQ(prompter.texts().value(0),
              QStringLiteral("Programma settato per connettersi a db Mw con PostGreSQL\r\n"
                             "Riavviare Velk per rendere effettiva la modifica"));

    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), nullptr);
    MillewinConnection connection;
    ASSERT_TRUE(MillewinModes::apri_millewin(connection, settings, {}, log));
    EXPECT_TRUE(logText(folder).contains(
        QStringLiteral(">[start: frm_load]preparazione test verifica presenza millewin")));
    EXPECT_TRUE(
        logText(folder).contains(QStringLiteral(">[start:frm_load]collegamento a mille.db riuscito")));

    // A surname with an apostrophe travels as a value, never as part of the statement.
    QString error;
    auto q = connection.execute(QStringLiteral("SELECT count(*) FROM pazienti WHERE cognome like ?"),
                                {QStringLiteral("D'%")}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    ASSERT_TRUE(q->next());
    EXPECT_GE(q->value(0).toInt(), 0);
    q = connection.execute(QStringLiteral("SELECT count(*) FROM pazienti WHERE cognome = ?"),
                           {QStringLiteral("X' OR '1'='1")}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 0);
}

TEST(MillewinConnection, AMissingDataSourceFailsQuicklyAndTheLogNeverHoldsThePassword)
{
    VELK_REQUIRE_MILLEWIN();
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), nullptr);
    MillewinConnection connection;
    QElapsedTimer timer;
    timer.start();
    // No "mw_connect": the string built from the account names the data source "mille".
    EXPECT_FALSE(MillewinModes::apri_millewin(connection, settings,
                                              {QStringLiteral("dba"), QStringLiteral("Pw-s3greta")}, log));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(
        logText(folder).contains(QStringLiteral(">[start:frm_load]collegamento a mille.db non riuscito")));
    EXPECT_FALSE(logText(folder).contains(QStringLiteral("Pw-s3greta")));
}

TEST(MillewinConnection, AServerThatDoesNotAnswerIsGivenUpAfterTheLoginTimeOut)
{
    VELK_REQUIRE_MILLEWIN();
    // Accepts the connection and then says nothing.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    MillewinConnection connection;
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(connection.open(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;"
                                                "Database=mille;UID=dba;PWD=Pw-s3greta;")
                                     .arg(silent.serverPort()),
                                 &error, 2));
    EXPECT_LT(timer.elapsed(), 15000) << "the opening waited " << timer.elapsed() << " ms";
    EXPECT_FALSE(error.contains(QStringLiteral("Pw-s3greta"))) << error.toStdString();
}

TEST(MillewinConnection, AClosedConnectionIsOpenedAgainWithItsString)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    MillewinState state;
    QString error;
    ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
    state.connection->close();
    EXPECT_FALSE(state.connection->isOpen());
    MillewinLogin login(state);
    EXPECT_TRUE(login.users(&error)) << error.toStdString();
    EXPECT_TRUE(state.connection->isOpen());
}

// The login against users of every kind.
struct MillewinLoginTest : ::testing::Test {
    MillewinScratch mw;
    MillewinState state;

    void SetUp() override
    {
        VELK_REQUIRE_MILLEWIN();
        ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
        QString error;
        ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
    }
    void addUser(const QString &name, const QVariant &password, const QString &lastAccess)
    {
        mw.exec(QStringLiteral("INSERT INTO users (nomepass, parola, time_accesso) VALUES (?, ?, ?)"),
                {name, password, lastAccess});
    }
};

TEST_F(MillewinLoginTest, UsersAreListedMostRecentFirstWithoutTheAdministrator)
{
    addUser(QStringLiteral("ROSSI"), QStringLiteral("R1"), QStringLiteral("2026-01-10 08:00:00"));
    addUser(QStringLiteral("AMMINISTRATORE"), QStringLiteral("A"), QStringLiteral("2026-03-01 08:00:00"));
    addUser(QStringLiteral("VERDI"), QStringLiteral("V1"), QStringLiteral("2026-02-10 08:00:00"));
    MillewinLogin login(state);
    EXPECT_EQ(login.users(), QStringList({QStringLiteral("VERDI"), QStringLiteral("ROSSI")}));
}

TEST_F(MillewinLoginTest, NoUserButTheAdministratorListsNobody)
{
    MillewinLogin login(state);
    EXPECT_EQ(login.users(), QStringList());
    addUser(QStringLiteral("AMMINISTRATORE"), QStringLiteral("A"), QStringLiteral("2026-03-01 08:00:00"));
    EXPECT_EQ(login.users(), QStringList());
}

TEST_F(MillewinLoginTest, PasswordsAreComparedInCapitalsForTheChosenUserOnly)
{
    addUser(QStringLiteral("ROSSI"), QStringLiteral("SEGRETA"), QStringLiteral("2026-01-10 08:00:00"));
    addUser(QStringLiteral("D'ARCO"), QStringLiteral("L'ALBA"), QStringLiteral("2026-01-11 08:00:00"));
    addUser(QStringLiteral("VERDI"), QVariant(QMetaType(QMetaType::QString)),
            QStringLiteral("2026-01-12 08:00:00"));
    MillewinLogin login(state);
    const struct {
        const char *user;
        const char *typed;
        bool ok;
    } cases[] = {
        {"ROSSI", "segreta", true}, {"ROSSI", "  Segreta ", true}, {"ROSSI", "SEGRET", false},
        {"D'ARCO", "l'alba", true}, {"ROSSI", "L'ALBA", false},    {"D'ARCO", "' OR '1'='1", false},
        {"VERDI", "", true},        {"NESSUNO", "", false},
    };
    for (const auto &c : cases) {
        state.wrongAttempts = 0;
        const MillewinLogin::Result r = login.submit(QString::fromUtf8(c.user), QString::fromUtf8(c.typed));
        EXPECT_EQ(r == MillewinLogin::Result::LoggedIn, c.ok) << c.user << " / " << c.typed;
        EXPECT_EQ(state.mw_login_ok, c.ok) << c.user << " / " << c.typed;
    }
}

TEST_F(MillewinLoginTest, WrongAttemptsCountOverTheRunAndTheFourthClosesTheWindow)
{
    addUser(QStringLiteral("ROSSI"), QStringLiteral("SEGRETA"), QStringLiteral("2026-01-10 08:00:00"));
    MillewinLogin login(state);
    using R = MillewinLogin::Result;
    EXPECT_EQ(login.submit(QStringLiteral("ROSSI"), QStringLiteral("a")), R::Wrong);
    EXPECT_EQ(login.submit(QStringLiteral("ROSSI"), QStringLiteral("b")), R::Wrong);
    // The window is opened again: the count goes on.
    MillewinLogin again(state);
    EXPECT_EQ(again.submit(QStringLiteral("ROSSI"), QStringLiteral("c")), R::Wrong);
    EXPECT_EQ(again.submit(QStringLiteral("ROSSI"), QStringLiteral("d")), R::WrongAndClose);
    EXPECT_EQ(again.submit(QStringLiteral("ROSSI"), QStringLiteral("e")), R::WrongAndClose);
    EXPECT_EQ(again.submit(QStringLiteral("ROSSI"), QStringLiteral("segreta")), R::LoggedIn);
    EXPECT_TRUE(state.mw_login_ok);
}

TEST_F(MillewinLoginTest, AFailingStatementAbortsTheCheckWithTheConnectionsError)
{
    mw.exec(QStringLiteral("DROP TABLE users"));
    MillewinLogin login(state);
    QString error;
    EXPECT_FALSE(login.users(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(login.submit(QStringLiteral("ROSSI"), QStringLiteral("x"), &error),
              MillewinLogin::Result::Failed);
    EXPECT_EQ(state.wrongAttempts, 0);
}
