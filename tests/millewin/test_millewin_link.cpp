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
#include <QUrl>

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
    FileSecretStore secrets(folder.file(QStringLiteral("millewin-account")));
    const MillewinAccount account{QStringLiteral("dba"), QStringLiteral("qix")};
    EXPECT_EQ(MillewinModes::stringInForce(settings, account), ConnectionString::modes().at(0).connect);
    settings.setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                      QStringLiteral("DSN=altro;UID=u;"));
    EXPECT_EQ(MillewinModes::stringInForce(settings, {QStringLiteral("nuovo"), QStringLiteral("x")}),
              QStringLiteral("DSN=altro;UID=u;"));
    // The stored string's password comes from the user's store.
    settings.setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                      QStringLiteral("DSN=altro;UID=u;PWD=;"));
    ASSERT_TRUE(secrets.write(MillewinModes::secretKey(QStringLiteral("mw_connect")), QStringLiteral("a;b")));
    EXPECT_EQ(MillewinModes::stringInForce(settings, account, &secrets),
              QStringLiteral("DSN=altro;UID=u;PWD={a;b};"));
}

// Whether this desktop account lacks the password the string in force wants.
TEST(MillewinConnection, APasswordMissingFromThisUsersStoreIsNoticed)
{
    const struct {
        const char *name;
        const char *stored;            // "mw_connect", null for none
        const char *userid, *password; // the account of the default string
        bool inStore;
        bool missing;
    } cases[] = {
        {"account senza password", nullptr, "dba", "", false, true},
        {"account con password", nullptr, "dba", "qix", false, false},
        {"nessun account", nullptr, "", "", false, false},
        {"stringa senza la sua password", "DSN=MillePS;UID=dba;PWD=;", "", "", false, true},
        {"stringa con la password nel deposito", "DSN=MillePS;UID=dba;PWD=;", "", "", true, false},
        {"stringa senza password", "DSN=MillePS;UID=dba;", "", "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Settings settings(folder.file(QStringLiteral("Velk.ini")));
        FileSecretStore secrets(folder.file(QStringLiteral("millewin-account")));
        if (c.stored)
            settings.setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                              QString::fromLatin1(c.stored));
        if (c.inStore) {
            ASSERT_TRUE(
                secrets.write(MillewinModes::secretKey(QStringLiteral("mw_connect")), QStringLiteral("qix")));
        }
        const MillewinAccount account{QString::fromLatin1(c.userid), QString::fromLatin1(c.password)};
        EXPECT_EQ(MillewinModes::passwordMissing(settings, account, secrets), c.missing);
    }
}

TEST(MillewinConnection, ThePostgresModeOpensTheDataSourceAndStatementsBindTheirValues)
{
    VELK_REQUIRE_MILLEWIN();
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    FileSecretStore secrets(folder.file(QStringLiteral("millewin-account")));
    ScriptedPrompter prompter;
    QString inForce;
    MillewinModes::scegli_modo(ConnectionString::modes().at(2), settings, secrets, prompter, inForce);
    // The mode's password is kept in the user's store, not in the settings.
    settings.sync();
    EXPECT_FALSE(folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("qix")));
    EXPECT_EQ(secrets.read(MillewinModes::secretKey(QStringLiteral("mw_connect"))), QStringLiteral("qix"));
    EXPECT_EQ(inForce, QStringLiteral("DSN=MillePS;UID=dba;PWD=qix;"));
    EXPECT_EQ(settings.value(QStringLiteral("Config"), QStringLiteral("millemode")),
              QStringLiteral("MillePS"));
    EXPECT_EQ(prompter.texts().value(0),
              QStringLiteral("Programma settato per connettersi a db Mw con PostGreSQL\r\n"
                             "Riavviare Velk per rendere effettiva la modifica"));

    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), nullptr);
    MillewinConnection connection;
    ASSERT_TRUE(MillewinModes::apri_millewin(connection, settings, {}, log, &secrets));
    EXPECT_EQ(connection.connectString(), QStringLiteral("DSN=MillePS;UID=dba;PWD=qix;"));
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
        {"ROSSI", "segreta", true},
        {"ROSSI", "  Segreta ", true},
        {"ROSSI", "SEGRET", false},
        {"D'ARCO", "l'alba", true},
        {"ROSSI", "L'ALBA", false},
        {"D'ARCO", "' OR '1'='1", false},
        // A user whose password is null opens with nothing typed, nor with anything else.
        {"VERDI", "", false},
        {"VERDI", "x", false},
        {"NESSUNO", "", false},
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

// The Millewin server restarts under a running program: the next statement finds the
// link gone, opens it again once and goes through; while the server is away statements
// fail at once as out of reach, and the log has both moments.
TEST(MillewinConnection, ADroppedLinkIsOpenedAgainOnceForTheNextStatement)
{
    VELK_REQUIRE_MILLEWIN();
    PgPrivateCluster cluster;
    ASSERT_FALSE(cluster.address().isEmpty()) << cluster.error().toStdString();
    {
        QString error;
        auto db = Database::openPostgres(cluster.address(), &error);
        ASSERT_TRUE(db && MillewinDemo::createSchema(*db, &error)) << error.toStdString();
    }
    const QUrl url(cluster.address());
    TempFolder folder;
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), nullptr);
    MillewinConnection connection;
    connection.setLog(&log);
    QString error;
    ASSERT_TRUE(connection.open(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;"
                                               "Database=%2;UID=postgres;PWD=Pw-s3greta;")
                                    .arg(url.port())
                                    .arg(url.path().mid(1)),
                                &error))
        << error.toStdString();
    const QString count = QStringLiteral("SELECT count(*) FROM pazienti");
    ASSERT_TRUE(connection.execute(count, {}, &error)) << error.toStdString();

    // Restarted while idle: one statement, and it goes through on a new connection.
    ASSERT_TRUE(cluster.pause());
    ASSERT_TRUE(cluster.resume());
    auto q = connection.execute(count, {}, &error);
    ASSERT_TRUE(q) << error.toStdString();
    EXPECT_TRUE(q->next());
    EXPECT_EQ(connection.lastFailure(), MillewinConnection::Failure::None);
    EXPECT_TRUE(folder.read(QStringLiteral("velklog.txt"))
                    .contains(QStringLiteral("collegamento a Millewin interrotto")));
    EXPECT_TRUE(folder.read(QStringLiteral("velklog.txt"))
                    .contains(QStringLiteral("collegamento a Millewin ristabilito")));

    // Away: the statement fails as out of reach, and quickly.
    ASSERT_TRUE(cluster.pause());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(connection.execute(count, {}, &error));
    EXPECT_EQ(connection.lastFailure(), MillewinConnection::Failure::Unreachable);
    EXPECT_FALSE(connection.execute(count, {}, &error)); // within the pause: no new attempt
    EXPECT_EQ(connection.lastFailure(), MillewinConnection::Failure::Unreachable);
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_FALSE(error.contains(QStringLiteral("Pw-s3greta")));
    EXPECT_FALSE(folder.read(QStringLiteral("velklog.txt")).contains(QStringLiteral("Pw-s3greta")));
    // Back: a command that makes sure of the connection gets it at once.
    ASSERT_TRUE(cluster.resume());
    EXPECT_TRUE(connection.ensureOpen(&error)) << error.toStdString();
    EXPECT_TRUE(connection.execute(count, {}, &error)) << error.toStdString();
    // A statement the server refuses is no lost link.
    EXPECT_FALSE(connection.execute(QStringLiteral("SELECT * FROM nessuna_tabella"), {}, &error));
    EXPECT_EQ(connection.lastFailure(), MillewinConnection::Failure::Statement);
}
