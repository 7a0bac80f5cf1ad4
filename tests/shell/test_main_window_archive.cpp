#include "ArchiveFixture.h"
#include "PgTestServer.h"
#include "ServiceDb.h"
#include "WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString panel(const WindowFixture &f, int n)
{
    return f.child<QLabel>(QStringLiteral("StatusBar1_panel%1").arg(n))->text();
}

/// Records a remote archive in the service database, as the database-location window does.
void recordRemote(WindowFixture &f, const QString &remote, bool automaticFallback = false)
{
    auto service = ServiceDb::open(Paths::serviceFile(f.folder.path()));
    ASSERT_TRUE(service);
    service->writeRecord({45, true, true, remote, QString()});
    service->setSwitch(46, automaticFallback);
}

void checkConnectedRemote(const QString &remote)
{
    WindowFixture f;
    f.fill([](ArchiveDb &local) {
        ASSERT_TRUE(addPatient(local, {.id = QStringLiteral("LOCALE"),
                                       .cognome = QStringLiteral("SOLO"),
                                       .nome = QStringLiteral("QUI")}));
    });
    {
        auto server = ArchiveDb::create(remote);
        ASSERT_TRUE(server);
        ASSERT_TRUE(addPatient(*server, {.id = QStringLiteral("SERVER"),
                                         .cognome = QStringLiteral("CONDIVISO"),
                                         .nome = QStringLiteral("PAZIENTE"),
                                         .doctorCode = QString()}));
        ASSERT_TRUE(addReading(*server, QStringLiteral("SERVER"), QDate(2026, 2, 23), 2.4, 35));
    }
    recordRemote(f, remote);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(panel(f, 1), remote);
    EXPECT_TRUE(f.child(QStringLiteral("Picture2_2"))->isVisible());
    EXPECT_FALSE(f.child(QStringLiteral("Picture2_3"))->isVisible());
    EXPECT_EQ(f.child(QStringLiteral("Picture2_2"))->toolTip(),
              QStringLiteral("Connessessione con ") + remote + QStringLiteral(" effettuata"));
    EXPECT_TRUE(f.window->action(QStringLiteral("aggiorna_da_remoto"))->isEnabled());
    auto *list = f.child<QTableView>(QStringLiteral("g1"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("CONDIVISO PAZIENTE"));

    f.window->action(QStringLiteral("indica_database"))->trigger();
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Database attivo"));
    EXPECT_EQ(f.prompter.texts().last(),
              remote + QStringLiteral("\nindicato come database remoto: connessione in atto"));

    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("aggiorna_da_remoto"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("totale clienti aggiunti: 1 rilievi: 1"));
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("aggiorna_da_remoto"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("totale clienti aggiunti: 0 rilievi: 0"));
    auto local = ArchiveDb::open(Paths::archiveFile(f.folder.path()));
    EXPECT_EQ(local->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(), 2);
}

} // namespace

TEST(MainWindowArchive, RemoteArchiveOnAShareIsShownAsConnected)
{
    TempFolder share;
    checkConnectedRemote(share.file(QStringLiteral("arc2003.db")));
}

TEST(MainWindowArchive, RemoteArchiveOnPostgresIsShownAsConnected)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    checkConnectedRemote(pg.address());
}

TEST(MainWindowArchive, AfterTheFallbackTheLocalArchiveIsShownAsNotConnected)
{
    WindowFixture f;
    f.fill([](ArchiveDb &local) {
        ASSERT_TRUE(addPatient(local, {.id = QStringLiteral("LOCALE"),
                                       .cognome = QStringLiteral("SOLO"),
                                       .nome = QStringLiteral("QUI")}));
    });
    const QString remote = f.folder.file(QStringLiteral("share/arc2003.db"));
    recordRemote(f, remote);
    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.prompter.texts().first(),
              QStringLiteral("connessione remota impossibile, aprire il database locale ?"));
    EXPECT_EQ(panel(f, 1), Paths::archiveFile(f.folder.path()));
    EXPECT_FALSE(f.child(QStringLiteral("Picture2_2"))->isVisible());
    EXPECT_TRUE(f.child(QStringLiteral("Picture2_3"))->isVisible());
    EXPECT_FALSE(f.window->action(QStringLiteral("aggiorna_da_remoto"))->isEnabled());
    EXPECT_EQ(f.child<QTableView>(QStringLiteral("g1"))->model()->rowCount(), 1);
    f.window->updateRemoteIndicator(); // what the 500 ms timer does: the mark stays
    EXPECT_TRUE(f.child(QStringLiteral("Picture2_3"))->isVisible());

    f.window->action(QStringLiteral("indica_database"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(),
              Paths::archiveFile(f.folder.path()) +
                  QStringLiteral("\nconnessione con database remoto non riuscita"));
    f.window->action(QStringLiteral("trasferisci_su_remoto"))->trigger();
    EXPECT_TRUE(f.prompter.texts().last().startsWith(QStringLiteral("database remoto non accessibile")));
}

TEST(MainWindowArchive, LocalArchiveShowsNoRemoteMarkAndTheServiceOption)
{
    WindowFixture f;
    {
        ASSERT_TRUE(f.start());
    }
    f.settings().setValue(QStringLiteral("start"), QStringLiteral("service_option"), QStringLiteral("2"));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(panel(f, 1), Paths::archiveFile(f.folder.path()));
    EXPECT_EQ(panel(f, 2), QStringLiteral("impostazioni condivise"));
    EXPECT_EQ(f.child(QStringLiteral("StatusBar1_panel2"))->toolTip(),
              QStringLiteral(
                  "Le impostazione del programma sono condivise con gli altri utenti di questa macchina"));
    EXPECT_FALSE(f.child(QStringLiteral("Picture2_2"))->isVisible());
    EXPECT_FALSE(f.child(QStringLiteral("Picture2_3"))->isVisible());
    EXPECT_FALSE(f.window->action(QStringLiteral("aggiorna_da_remoto"))->isEnabled());
    f.window->action(QStringLiteral("trasferisci_su_remoto"))->trigger();
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Archivio non individuabile"));
}
