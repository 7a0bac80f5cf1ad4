// The results Velk writes into Millewin, as a doctor meets them: every document writes
// its own stored reading, a result waits while the Millewin server is away and reaches
// it once, an account without its password is told why, and a link without Millewin's
// address keeps the record's.

#include "ArchiveFixture.h"
#include "ArcnewWindow.h"
#include "MillewinFixture.h"
#include "MillewinModes.h"
#include "MillewinOutbox.h"
#include "MillewinPractice.h"
#include "MillewinWriteBack.h"
#include "ModalDriver.h"
#include "PatientCommands.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "SurgeryReading.h"
#include "WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

namespace {

const QString kRossi = QStringLiteral("RSSMRA50C03H501X");
const QString kNuovo = QStringLiteral("NVOPZN60A01H501Q");

/// The master rows written into Millewin: value, summary, day and (diary) rows of the same id.
struct MasterRow {
    QString value, summary, day;
    int diaryRows = 0;
};

QList<MasterRow> masterRows(Database &millewin, const QString &codice)
{
    QList<MasterRow> rows;
    QSqlQuery q(millewin.db());
    q.prepare(
        QStringLiteral("SELECT a.ac_val, a.ac_mem, to_char(a.data_open, 'YYYY-MM-DD'), "
                       "(SELECT count(*) FROM cart_descriz d WHERE d.rowid = a.rowid) FROM cart_accert a "
                       "WHERE a.codice = ? AND a.rowid_master IS NULL AND a.rowid IS NOT NULL "
                       "ORDER BY a.ac_val"));
    q.addBindValue(codice);
    if (!q.exec())
        return rows;
    while (q.next())
        rows.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

QStringList values(const QList<MasterRow> &rows)
{
    QStringList out;
    for (const MasterRow &r : rows)
        out << r.value;
    return out;
}

/// The Millewin patient kVerdi with the catalogue row the write-back needs, on any
/// stand-in database.
void practiceOn(Database &db)
{
    for (const QString &sql :
         {QStringLiteral("INSERT INTO ut_story (userid, nomeuser) VALUES ('MED1', 'Dott.ssa Bianchi')"),
          QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid) VALUES "
                         "('MW00000000000000000011', 'ROSSI', 'MARIO', 'M', '1950-03-03', 'MED1')"),
          QStringLiteral("INSERT INTO tab_acc (rowid, acc_descr, acc_orig, acc_nt_code, data_upd) VALUES "
                         "(' 961', 'TEMPO DI PROTROMBINA', 'catalogo', '90.75.4', '2026-01-01 10:00:00')")}) {
        QString error;
        ASSERT_TRUE(db.exec(sql, {}, &error)) << error.toStdString();
    }
}

/// Rossi: warfarin, 30 mg/week, last INR 2.3, linked to kVerdi. Nuovo: acenocoumarol, no
/// readings, born 1950, linked to kVerde.
void linkedPatients(ArchiveDb &a)
{
    ASSERT_TRUE(addPatient(a, {.id = kRossi,
                               .cognome = QStringLiteral("ROSSI"),
                               .nome = QStringLiteral("MARIO"),
                               .milleImport = true,
                               .milleCodice = kVerdi}));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 1, 5), 2.9, 30));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 2, 2), 2.3, 30, 30));
    ASSERT_TRUE(addPatient(a, {.id = kNuovo,
                               .cognome = QStringLiteral("NUOVO"),
                               .nome = QStringLiteral("PAZIENTE"),
                               .acenocoumarol = true,
                               .milleImport = true,
                               .milleCodice = kVerde}));
}

/// A calculation for the loaded patient, stored.
void calculateAndStore(WindowFixture &f, const QString &inr)
{
    f.type("Text1_0", QStringLiteral("30"));
    f.type("Text1_1", QStringLiteral("2,3"));
    f.type("Text1_2", inr);
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed()) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    ASSERT_TRUE(f.window->report().salva_rilievo());
}

} // namespace

// Right after loading, the main calculation's state holds nothing: a surgery plan and a
// starting scheme write their own reading's INR and doses, as stored.
TEST(MillewinResults, EachDocumentWritesItsOwnStoredReading)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    WindowFixture f;
    f.fill(linkedPatients);
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.session->millewin.mw_attivo);
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);

    // The surgery plan: the last stored INR, the dose of the box as both doses.
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    ASSERT_EQ(f.session->calc.last_inr, 0.0f);
    SurgeryReading plan;
    plan.lastStoredInr = 2.3f;
    plan.controlDay = QDate(2026, 3, 11);
    plan.interval = 9;
    f.window->report().presentDocument(
        QStringLiteral("<html><body>piano</body></html>"), false, [plan, &f](NewReading &r) {
            return !plan.shape(r, f.child<QLineEdit>(QStringLiteral("Text1_0"))->text());
        });
    ASSERT_TRUE(f.window->report().salva_rilievo());
    const QList<MasterRow> surgery = masterRows(*mw.db, kVerdi);
    ASSERT_EQ(surgery.size(), 1);
    EXPECT_EQ(surgery[0].value, QStringLiteral("2.3"));
    EXPECT_EQ(surgery[0].day, QStringLiteral("2026-03-02"));
    EXPECT_EQ(surgery[0].diaryRows, 1);
    EXPECT_TRUE(surgery[0].summary.contains(QStringLiteral("Ultimo INR: 2.3 precedente:  2,3")))
        << surgery[0].summary.toStdString();
    EXPECT_TRUE(surgery[0].summary.contains(QStringLiteral("dose precedente: 30, nuova: 30 ")))
        << surgery[0].summary.toStdString();
    EXPECT_TRUE(surgery[0].summary.contains(QStringLiteral("controllo successivo proposto: 11/03/2026")));
    EXPECT_TRUE(
        f.child<QLabel>(QStringLiteral("Label1_7"))->text().endsWith(MillewinWriteBack::statusDone()));

    // The starting scheme: INR 1, no dose before, the scheme's weekly dose.
    ASSERT_TRUE(f.window->loadPatient(kNuovo));
    f.window->action(QStringLiteral("avvio_ordinario"))->trigger();
    const QList<MasterRow> start = masterRows(*mw.db, kVerde);
    ASSERT_EQ(start.size(), 1) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    EXPECT_EQ(start[0].value, QStringLiteral("1"));
    EXPECT_TRUE(start[0].summary.contains(QStringLiteral("Ultimo INR: 1 precedente:  0")))
        << start[0].summary.toStdString();
    EXPECT_TRUE(start[0].summary.contains(QStringLiteral("nuova: 14 ")));
    EXPECT_TRUE(start[0].summary.contains(QStringLiteral("controllo successivo proposto: 05/03/2026")));
    // And the queue is empty.
    EXPECT_EQ(MillewinOutbox(f.session->service()->db()).count(), 0);
}

// The Millewin server goes away between two results and comes back: the result stored
// meanwhile waits in the queue (the doctor sees so), goes once Millewin answers a
// statement again, and a result waiting when Velk closes goes at the next start. Each
// reaches Millewin exactly once, and the log keeps both moments.
TEST(MillewinResults, AResultWaitsWhileTheServerIsAwayAndReachesItOnce)
{
    VELK_REQUIRE_MILLEWIN();
    // A server of this test's own: stopping it leaves the other tests theirs.
    PgPrivateCluster cluster;
    ASSERT_FALSE(cluster.address().isEmpty()) << cluster.error().toStdString();
    QString error;
    auto millewin = Database::openPostgres(cluster.address(), &error);
    ASSERT_TRUE(millewin && MillewinDemo::createSchema(*millewin, &error)) << error.toStdString();
    practiceOn(*millewin);
    const QUrl url(cluster.address());

    WindowFixture f;
    f.fill(linkedPatients);
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                          QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;"
                                         "UID=postgres;PWD=;")
                              .arg(url.port())
                              .arg(url.path().mid(1)));
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.session->millewin.mw_attivo);
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    auto *waiting = f.child<QLabel>(QStringLiteral("mw_in_attesa"));
    auto *status = f.child<QLabel>(QStringLiteral("Label1_7"));

    ASSERT_TRUE(f.window->loadPatient(kRossi));
    calculateAndStore(f, QStringLiteral("2,6"));
    EXPECT_EQ(values(masterRows(*millewin, kVerdi)), QStringList{QStringLiteral("2.6")});
    EXPECT_FALSE(waiting->isVisible());

    // Away: the result waits.
    ASSERT_TRUE(cluster.pause());
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    calculateAndStore(f, QStringLiteral("2,4"));
    EXPECT_TRUE(status->text().endsWith(
        QStringLiteral("Millewin non raggiungibile: il risultato verrà trascritto appena possibile")))
        << status->text().toStdString();
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), QStringLiteral("Millewin: 1 risultato in attesa"));
    EXPECT_EQ(f.logLines(QStringLiteral("risultato in attesa per Millewin, non raggiungibile (rilievo")), 1);

    // Back: the next Millewin statement that goes through sends it, after its command.
    ASSERT_TRUE(cluster.resume());
    millewin = Database::openPostgres(cluster.address(), &error);
    ASSERT_TRUE(millewin) << error.toStdString();
    MillewinConnection &connection = *f.session->millewin.connection;
    ASSERT_TRUE(connection.ensureOpen(&error)) << error.toStdString();
    ASSERT_TRUE(connection.execute(QStringLiteral("SELECT count(*) FROM users"), {}, &error));
    QTRY_COMPARE(MillewinOutbox(f.session->service()->db()).count(), 0);
    EXPECT_EQ(values(masterRows(*millewin, kVerdi)),
              (QStringList{QStringLiteral("2.4"), QStringLiteral("2.6")}));
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(f.logLines(QStringLiteral("risultato in attesa trascritto in Millewin: rilievo")), 1);

    // Away again, and Velk closes with a result waiting: the next start sends it. A new
    // NT code of the INR reaches the import at once, the write-back at the next start.
    f.prompter.reply(QStringLiteral("99.99.9"));
    f.window->action(QStringLiteral("mw_inr_codice_nt"))->trigger();
    EXPECT_EQ(f.session->inrNtCode, QStringLiteral("99.99.9"));
    ASSERT_TRUE(cluster.pause());
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    calculateAndStore(f, QStringLiteral("2,8"));
    EXPECT_EQ(waiting->text(), QStringLiteral("Millewin: 1 risultato in attesa"));
    const std::optional<QList<PendingWriteBack>> queued =
        MillewinOutbox(f.session->service()->db()).pending();
    ASSERT_TRUE(queued && queued->size() == 1);
    EXPECT_EQ(queued->first().inrNtCode, QStringLiteral("90.75.4"));
    EXPECT_EQ(queued->first().inrPoint, QStringLiteral("2.8"));
    f.window.reset();
    f.session.reset();
    ASSERT_TRUE(cluster.resume());
    ASSERT_TRUE(f.open());
    EXPECT_EQ(MillewinOutbox(f.session->service()->db()).count(), 0);
    EXPECT_FALSE(f.child<QLabel>(QStringLiteral("mw_in_attesa"))->isVisible());
    millewin = Database::openPostgres(cluster.address(), &error);
    ASSERT_TRUE(millewin) << error.toStdString();
    const QList<MasterRow> rows = masterRows(*millewin, kVerdi);
    EXPECT_EQ(values(rows),
              (QStringList{QStringLiteral("2.4"), QStringLiteral("2.6"), QStringLiteral("2.8")}));
    for (const MasterRow &r : rows)
        EXPECT_EQ(r.diaryRows, 1) << r.value.toStdString();
    EXPECT_EQ(f.logLines(QStringLiteral("risultato in attesa trascritto in Millewin: rilievo")), 2);

    // Nothing more waits: the command says so.
    f.window->action(QStringLiteral("mw_trascrivi_in_attesa"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("Nessun risultato in attesa di trascrizione in Millewin"));
}

// A data folder shared by several desktop accounts: this one has not set the Millewin
// password in its own store. The first Millewin command says so, not a bare failure.
TEST(MillewinResults, AnAccountWithoutItsPasswordIsToldHowToSetIt)
{
    VELK_REQUIRE_MILLEWIN();
    WindowFixture f;
    ASSERT_TRUE(f.start());
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"),
                          QStringLiteral("DSN=MilleAltroUtente;UID=dba;PWD=;"));
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.session->millewin.mw_attivo);
    EXPECT_TRUE(f.session->millewin.passwordMissing);
    QAction *import = f.child<QAction>(QStringLiteral("importa_mw"));
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    ASSERT_FALSE(f.prompter.texts().isEmpty());
    EXPECT_EQ(
        f.prompter.texts().last(),
        QStringLiteral("password dell'account Millewin non impostata per questo utente: Shift+Ctrl+Alt+F11"));
    EXPECT_GE(f.logLines(QStringLiteral("password dell'account Millewin non impostata per questo utente")),
              1);

    // The write-back's three tables are where its message sends the doctor.
    auto *tables = f.window->findChild<QMenu *>(QStringLiteral("tabelle_da_aggiornare"));
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->title(), QStringLiteral("Tabelle da aggiornare"));
    QStringList captions;
    for (QAction *a : tables->actions())
        captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Accertamenti"), QStringLiteral("Diario (prospetto completo)"),
                           QStringLiteral("Diario (sintetico)")}));
}

// "uniformare anche dati anagrafici": when Millewin has no address for the patient, the
// record's address, telephone and e-mail stay as they are; when it has one, its fields
// overwrite the record's, an empty post code (and a null telephone) too.
TEST(MillewinResults, LinkingUniformsTheRecordOnlyWithWhatMillewinHas)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    mw.exec(QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid) VALUES "
                           "('MW00000000000000000044', 'NERI', 'ADA', 'M', '1950-06-15', 'MED1'), "
                           "('MW00000000000000000045', 'NERI', 'BEA', 'M', '1950-06-15', 'MED1')"));
    mw.exec(
        QStringLiteral("INSERT INTO nos_002 (codice, userid, pa_ind, resid_civico, pa_cit, pa_pro, pa_cap, "
                       "pa_tel, email) VALUES ('MW00000000000000000045', 'MED1', 'VIA NUOVA', '2', 'ROMA', "
                       "'RM', '', NULL, 'bea@example.org')"));
    const QString ada = QStringLiteral("NRENDA50H15H501X");
    const QString bea = QStringLiteral("NRENBE50H15H501X");
    WindowFixture f;
    f.fill([&](ArchiveDb &a) {
        for (const auto &[id, name] :
             {std::pair{ada, QStringLiteral("ADA")}, std::pair{bea, QStringLiteral("BEA")}})
            ASSERT_TRUE(addPatient(a, {.id = id,
                                       .cognome = QStringLiteral("NERI"),
                                       .nome = name,
                                       .telefono = QStringLiteral("0612345"),
                                       .email = QStringLiteral("neri@example.org")}));
        ASSERT_TRUE(
            a.database().exec(QStringLiteral("UPDATE clienti SET indirizzo = 'VIA ROMA 1', cap = '00100', "
                                             "comune = 'ROMA', provincia = 'RM'")));
    });
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    f.session->millewin.mw_login_ok = true;
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);

    // Links the archived patient `id` and hands back the boxes address, post code,
    // telephone and e-mail as the link left them; the record is saved when `save`.
    auto link = [&](const QString &id, bool save) {
        QStringList boxes;
        bool asked = false;
        ModalDriver driver;
        driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
            auto *window = qobject_cast<ArcnewWindow *>(w);
            if (!asked) {
                asked = true;
                QTimer::singleShot(0, window->millewinCommand(QStringLiteral("collega_paziente_mw")),
                                   &QAction::trigger);
                return false;
            }
            if (!window->millewinLink().milleImport)
                return false;
            for (const char *name : {"Text1_3", "Text1_5", "Text1_8", "Text1_4"})
                boxes << window->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
            if (save)
                EXPECT_TRUE(window->salvaEdEsci()) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
            else
                window->reject();
            return true;
        });
        f.window->findChild<PatientCommands *>()->editPatient(id);
        return boxes;
    };

    EXPECT_EQ(link(ada, true), (QStringList{QStringLiteral("VIA ROMA 1"), QStringLiteral("00100"),
                                            QStringLiteral("0612345"), QStringLiteral("neri@example.org")}));
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral(
        "Millewin non ha indirizzo, telefono ed e-mail di questo paziente: i dati della scheda "
        "restano invariati")))
        << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    QSqlQuery q(f.session->archive()->db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT telefono, email, mille_import, indirizzo, cap FROM clienti WHERE id = "
                              "'NRENDA50H15H501X'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0612345"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("neri@example.org"));
    EXPECT_TRUE(q.value(2).toBool());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("VIA ROMA 1"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("00100"));

    EXPECT_EQ(link(bea, false), (QStringList{QStringLiteral("VIA NUOVA 2"), QString(), QString(),
                                             QStringLiteral("bea@example.org")}));
}
