/*
 * Checks that failed archive reads reach the main window as one explicit message, instead of
 * passing for missing data. Each test fills the data folder through WindowFixture. It then either
 * damages table pages on disk with damagePages or pauses a private PostgreSQL cluster, and opens
 * the window. Finally it inspects the prompter's recorded messages, the hint label Label1_7, the
 * grid g1 and the log. practiceWithHistory places ROSSI MARIO's rows so that damaged pages land on
 * them.
 */
#include "ArchiveFailure.h"
#include "ArchiveFixture.h"
#include "BadDataFiles.h"
#include "Database.h"
#include "PgTestServer.h"
#include "ReadingSaver.h"
#include "ServiceDb.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kRossi = QStringLiteral("RSSMRA50C03H501X");

// Text of the named line edit, found among the window's children.
QString box(const WindowFixture &f, const char *name)
{
    return f.child<QLineEdit>(QString::fromLatin1(name))->text();
}

// Rows in the patient grid g1; 0 when the list could not be read.
int listed(const WindowFixture &f)
{
    return f.child<QTableView>(QStringLiteral("g1"))->model()->rowCount();
}

/// A practice whose ROSSI MARIO has 48 readings, each with its report.
void practiceWithHistory(ArchiveDb &a)
{
    // His readings first: the first pages of the table hold them.
    ASSERT_TRUE(
        addPatient(a, {.id = kRossi, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
    // Readings start on 4 March 2024 and come every 14 days, so the 48th falls 47 × 14 = 658 days
    // later.
    QDate day(2024, 3, 4);
    for (int i = 0; i < 48; ++i, day = day.addDays(14)) {
        // INR cycles from 2.0 to 2.9: for i = 13, (13 % 10) / 10.0 gives 2.3.
        ASSERT_TRUE(addReading(a, kRossi, day, 2 + (i % 10) / 10.0, 30, 30));
        // Each reading gets a 600-character report, written to the row with the largest codice,
        // which the loop takes to be the one just added; the bulk makes his rows fill more pages.
        ASSERT_TRUE(a.database().exec(QStringLiteral("UPDATE rilievi SET referto = ? WHERE codice = "
                                                     "(SELECT MAX(codice) FROM rilievi)"),
                                      {QString(600, QLatin1Char('r'))}));
    }
    fillArchive(a, 60);
    // Search keys are rebuilt once, after every row is in.
    ASSERT_TRUE(a.refreshSearchKeys());
}

// Writes the service record carrying the server address; the last test writes it before f.open(),
// and the window then lists the server's patients.
void recordRemote(WindowFixture &f, const QString &remote)
{
    auto service = ServiceDb::open(Paths::serviceFile(f.folder.path()));
    ASSERT_TRUE(service);
    service->writeRecord({45, true, true, remote, QString()});
}

} // namespace

TEST(ReadErrorsInWindow, ADamagedPatientTableIsSaidToBeSoNotShownAsAnEmptyPractice)
{
    WindowFixture f;
    f.fill(practiceWithHistory);
    const QString archive = Paths::archiveFile(f.folder.path());
    // The test stops early unless at least one clienti page was actually damaged.
    ASSERT_GT(damagePages(archive, QStringLiteral("clienti"), 1), 0);
    // The list is read from its own index: damaged too, as a damaged disk area would.
    ASSERT_GT(damagePages(archive, QStringLiteral("clienti_lista"), 1), 0);
    // Snapshot of the archive bytes: the failing reads must leave the file untouched, checked once
    // the window and session are gone.
    const QByteArray before = fileBytes(archive);
    ASSERT_TRUE(f.open());
    // Exactly one message at start-up, with the driver's own error text appended to the window's
    // sentence.
    ASSERT_EQ(f.prompter.messages().size(), 1);
    const PromptMessage &m = f.prompter.messages().first();
    EXPECT_EQ(m.title, QStringLiteral("Errore di lettura dell'archivio"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral(
        "Errore di lettura dell'archivio: non è stato possibile leggere l'elenco dei pazienti.")));
    EXPECT_TRUE(m.text.contains(QStringLiteral("malformed"))) << m.text.toStdString(); // the driver's text
    // The empty grid comes with the hint line's explanation, and the log gets exactly one line for
    // the failure.
    EXPECT_EQ(listed(f), 0);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("Elenco dei pazienti non disponibile: errore di lettura dell'archivio"));
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:lista_clienti]Errore di lettura dell'archivio")), 1);

    // Typing a name meets the same pages: the line and the log say it, no box at each letter.
    f.child<QLineEdit>(QStringLiteral("Text4"))->setText(QStringLiteral("RO"));
    // Still one message: the failure met while typing goes to the hint line and the log only.
    EXPECT_EQ(f.prompter.messages().size(), 1);
    EXPECT_GE(f.logLines(QStringLiteral("lettura dell'elenco dei pazienti non riuscita")), 1);
    // Window and session are destroyed first, so nothing still holds the archive when the bytes
    // are compared.
    f.window.reset();
    f.session.reset();
    EXPECT_EQ(fileBytes(archive), before);
}

TEST(ReadErrorsInWindow, AMillewinCodeLookedUpInADamagedTableIsNotCalledUnknown)
{
    WindowFixture f;
    const QString code(22, QLatin1Char('7'));
    f.fill([&code](ArchiveDb &a) {
        practiceWithHistory(a);
        // Storing the code on his row makes the lookup by code read the clienti pages that get
        // damaged next.
        ASSERT_TRUE(a.database().exec(QStringLiteral("UPDATE clienti SET mille_codice = ? WHERE id = ?"), {code, kRossi}));
    });
    ASSERT_GT(damagePages(Paths::archiveFile(f.folder.path()), QStringLiteral("clienti"), 1), 0);
    ASSERT_TRUE(f.open(code));
    // The unknown-patient advice must not appear; the last message names the read failure instead,
    // and no patient is loaded.
    EXPECT_FALSE(f.prompter.texts().contains(QStringLiteral("Il paziente attivo non è ancora incluso nell'archivio di "
                                                            "Velk.\nEseguire la procedura di importazione.")));
    EXPECT_TRUE(f.prompter.texts().last().startsWith(QStringLiteral(
        "Errore di lettura dell'archivio: non è stato possibile leggere il paziente indicato da Millewin.")))
        << f.prompter.texts().last().toStdString();
    EXPECT_FALSE(f.session->pazienteCaricato);
}

TEST(ReadErrorsInWindow, APatientWhoseReadingsCannotBeReadIsNotLoadedHalfWay)
{
    WindowFixture f;
    f.fill(practiceWithHistory);
    const QString archive = Paths::archiveFile(f.folder.path());
    // Exactly two rilievi pages are damaged; opening reads the patient list only, so no message is
    // expected yet.
    ASSERT_EQ(damagePages(archive, QStringLiteral("rilievi"), 2), 2);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.prompter.messages().isEmpty()); // the list reads the patients only
    // loadPatient returns false and nothing is half-filled: dose, both INR boxes and Label7 stay
    // empty.
    EXPECT_FALSE(f.window->loadPatient(kRossi));
    ASSERT_EQ(f.prompter.messages().size(), 1);
    const QString text = f.prompter.texts().first();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Errore di lettura dell'archivio: non è stato possibile leggere i dati "
                       "e i rilievi di ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Il paziente non è stato caricato.")));
    // No dose, INR or date from nothing: nothing to start a calculation from.
    EXPECT_FALSE(f.session->pazienteCaricato);
    EXPECT_EQ(box(f, "Text1_0"), QString());
    EXPECT_EQ(box(f, "Text1_1"), QString());
    EXPECT_EQ(box(f, "Text2"), QString());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QString());
    EXPECT_EQ(f.logLines(QStringLiteral(">[carica_cliente]Errore di lettura dell'archivio")), 1);
}

TEST(ReadErrorsInWindow, ALostServerIsSaidToBeLostAndTheNextActionAfterItsReturnReconnects)
{
    VELK_REQUIRE_PG();
    PgPrivateCluster cluster;
    ASSERT_FALSE(cluster.address().isEmpty()) << qPrintable(cluster.error());
    WindowFixture f;
    // The local archive is left empty; every patient lives on the server.
    f.fill([](ArchiveDb &) {});
    {
        // The server connection lives in its own block, so it is closed before the window opens
        // its own.
        auto server = ArchiveDb::create(cluster.address());
        ASSERT_TRUE(server);
        ASSERT_TRUE(addPatient(
            *server, {.id = kRossi, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
        ASSERT_TRUE(addReading(*server, kRossi, QDate(2026, 2, 2), 2.4, 30, 30));
    }
    recordRemote(f, cluster.address());
    ASSERT_TRUE(f.open());
    ASSERT_EQ(listed(f), 1);
    auto *connected = f.child(QStringLiteral("Picture2_2"));
    auto *notConnected = f.child(QStringLiteral("Picture2_3"));
    EXPECT_TRUE(connected->isVisible());

    // The server stops; the doctor comes back to the main window (the list is read again).
    ASSERT_TRUE(cluster.pause());
    f.window->activate();
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.prompter.messages().first().title, QStringLiteral("Server dell'archivio non raggiungibile"));
    EXPECT_TRUE(f.prompter.texts().first().startsWith(QStringLiteral(
        "Il collegamento con il server dell'archivio si è interrotto: non è stato possibile leggere "
        "l'elenco dei pazienti.")));
    EXPECT_EQ(listed(f), 0);
    // Called directly in place of the timer tick, so the indicator pictures switch without
    // waiting.
    f.window->updateRemoteIndicator(); // the 500 ms timer
    EXPECT_FALSE(connected->isVisible());
    EXPECT_TRUE(notConnected->isVisible());
    EXPECT_EQ(f.logLines(QStringLiteral("collegamento con il server dell'archivio interrotto")), 1);

    // A save meanwhile is refused with its reason (the driver itself says nothing then).
    NewReading r;
    r.patientId = kRossi;
    r.date = QDate(2026, 3, 2);
    r.lastInr = 2.5f;
    // salva_rilievo reports failure, and ArchiveFailure::saveReason turns its error into the
    // lost-connection reason.
    const SavedReading saved = salva_rilievo(*f.session->archive(), r);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(
        ArchiveFailure::saveReason(&f.session->archive()->database(), saved.error)
            .startsWith(QStringLiteral("il collegamento con il server dell'archivio si è interrotto")));

    // The server is back: the next action reconnects, without a restart and without a word.
    ASSERT_TRUE(cluster.resume());
    QThread::msleep(1100); // past the second between two attempts to reconnect
    f.window->activate();
    // The message count stays at 1: the reconnect is silent, while the list, hint, indicator and
    // log show it.
    EXPECT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(listed(f), 1);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(), QString());
    f.window->updateRemoteIndicator();
    EXPECT_TRUE(connected->isVisible());
    EXPECT_FALSE(notConnected->isVisible());
    EXPECT_EQ(f.logLines(QStringLiteral("collegamento con il server dell'archivio ristabilito")), 1);
    // A full patient load works again after the reconnect.
    EXPECT_TRUE(f.window->loadPatient(kRossi));
    EXPECT_FALSE(box(f, "Text1_1").isEmpty());
}
