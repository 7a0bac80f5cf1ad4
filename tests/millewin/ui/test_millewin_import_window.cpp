#include "ArcnewWindow.h"
#include "MillewinFixture.h"
#include "MillewinPractice.h"
#include "MillewinState.h"
#include "MillewindbWindow.h"
#include "ModalDriver.h"
#include "PatientCommands.h"
#include "ReportWorkflow.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "TaxCode.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

namespace {

void screenshot(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct ImportWindowTest : ::testing::Test {
    MillewinScratch mw;
    MillewinState state;
    ScriptedPrompter prompter;

    void SetUp() override
    {
        VELK_REQUIRE_MILLEWIN();
        ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
        fillPractice(mw);
        QString error;
        ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
    }
};

} // namespace

TEST_F(ImportWindowTest, SearchChooseAndConfirm)
{
    MillewindbWindow window(*state.connection, prompter, QStringLiteral("MillePS"),
                            QStringLiteral("90.75.4"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *dg1 = window.findChild<QTableWidget *>(QStringLiteral("dg1"));
    auto *dg2 = window.findChild<QTableWidget *>(QStringLiteral("dg2"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ve"));
    EXPECT_EQ(search->text(), QStringLiteral("VE")); // capitals as typed
    EXPECT_EQ(dg1->columnCount(), 2);                // two letters: nothing searched
    QTest::keyClicks(search, QStringLiteral("r"));
    ASSERT_EQ(dg1->rowCount(), 2);
    // Enter with two patients listed chooses nobody; with one, him.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(window.link().mille_codice.isEmpty());
    QTest::keyClicks(search, QStringLiteral("DI G"));
    ASSERT_EQ(dg1->rowCount(), 1);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(window.link().mille_codice, kVerdi);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_paziente"))->text(),
              QStringLiteral("VERDI GIUSEPPE  medico: Dott.ssa Bianchi"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_hint"))->text(),
              QStringLiteral("Click su problema da correlare e poi IMPORTA"));
    ASSERT_EQ(dg2->rowCount(), 1);
    screenshot(window, QStringLiteral("millewindb"));

    // No problem chosen: asked, and No stops; then No at the confirmation keeps the window
    // open and the link unmade.
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(window.importa());
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Nessun problema selezionato. Proseguo ugualmente?"));
    window.chooseProblemRow(0);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_problema"))->text(),
              QStringLiteral("PROTESI VALVOLARE MECCANICA"));
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(window.importa());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.link().mille_import);
    prompter.answer(PromptAnswer::Yes);
    EXPECT_TRUE(window.importa());
    EXPECT_TRUE(window.link().mille_import);
    EXPECT_EQ(window.link().mille_pb_code, QStringLiteral("PB9"));
    EXPECT_EQ(window.link().address, QStringLiteral("VIA DEI MILLE 3"));
    ASSERT_EQ(window.link().results.size(), 3);
    EXPECT_EQ(window.link().results.first().value, QStringLiteral("2,35"));
}

// Small letters typed, pasted or set list the same patients as capitals: the box turns
// them into capitals and only they are searched.
TEST_F(ImportWindowTest, SmallLettersListTheSamePatientsAsCapitals)
{
    MillewindbWindow window(*state.connection, prompter, QString(), QStringLiteral("90.75.4"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *dg1 = window.findChild<QTableWidget *>(QStringLiteral("dg1"));
    auto listed = [&] {
        QStringList names;
        for (int r = 0; dg1->columnCount() > 2 && r < dg1->rowCount(); ++r)
            names << dg1->item(r, 1)->text() + QLatin1Char(' ') + dg1->item(r, 2)->text();
        return names;
    };
    const QStringList capitals = {QStringLiteral("VERDI GIUSEPPE"), QStringLiteral("VERDINI LUCIA")};
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("verdi"));
    EXPECT_EQ(search->text(), QStringLiteral("VERDI"));
    EXPECT_EQ(listed(), capitals);
    search->clear();
    search->setText(QStringLiteral("verdi g")); // as a paste
    EXPECT_EQ(search->text(), QStringLiteral("VERDI G"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("VERDI GIUSEPPE")});
    window.search(QStringLiteral("verdin"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("VERDINI LUCIA")});
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// While Millewin cannot answer the search, the doctor is told once, not at every letter.
TEST_F(ImportWindowTest, AFailingSearchIsToldOnce)
{
    MillewindbWindow window(*state.connection, prompter, QString(), QStringLiteral("90.75.4"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("Text1"));
    mw.exec(QStringLiteral("ALTER TABLE pazienti RENAME TO pazienti_altrove"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("verdin"));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].text.startsWith(
        QStringLiteral("collegamento a database esterno non riuscito")));
    // Back: the search lists again, and a new failure is told again.
    mw.exec(QStringLiteral("ALTER TABLE pazienti_altrove RENAME TO pazienti"));
    QTest::keyClick(search, Qt::Key_I);
    EXPECT_EQ(window.findChild<QTableWidget *>(QStringLiteral("dg1"))->rowCount(), 1);
    mw.exec(QStringLiteral("ALTER TABLE pazienti RENAME TO pazienti_altrove"));
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(prompter.messages().size(), 2);
}

TEST_F(ImportWindowTest, ImportingWithoutAProblemAfterConfirming)
{
    MillewindbWindow window(*state.connection, prompter, QString(), QStringLiteral("90.75.4"));
    window.search(QStringLiteral("VERDINI"));
    window.choosePatientRow(0);
    EXPECT_EQ(window.findChild<QTableWidget *>(QStringLiteral("dg2"))->columnCount(), 2); // no problem
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    ASSERT_TRUE(window.importa());
    EXPECT_TRUE(window.link().mille_pb_code.isEmpty());
    EXPECT_TRUE(window.link().address.isEmpty()); // null columns read as empty
    EXPECT_TRUE(window.link().results.isEmpty());
}

// The whole road: import a Millewin patient with his problem and results, calculate, store,
// and find the reading in his Millewin chart.
TEST(MillewinRoad, ImportCalculateAndTheResultReachesMillewin)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    WindowFixture f;
    ASSERT_TRUE(f.start());
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("millemode"), QStringLiteral("MillePS"));
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.session->millewin.mw_attivo);
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);

    bool imported = false, saved = false;
    ModalDriver driver;
    driver.on(QStringLiteral("frm_mw_access"), [&](QWidget *window) {
        auto *password = window->findChild<QLineEdit *>(QStringLiteral("Text1"));
        password->setText(QStringLiteral("bianchi1"));
        QTest::keyClick(password, Qt::Key_Return);
        return true;
    });
    driver.on(QStringLiteral("millewindb"), [&](QWidget *w) {
        auto *window = qobject_cast<MillewindbWindow *>(w);
        window->search(QStringLiteral("VERDI GIU"));
        window->choosePatientRow(0);
        window->chooseProblemRow(0);
        imported = window->importa();
        return true;
    });
    driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
        auto *window = qobject_cast<ArcnewWindow *>(w);
        if (!window->millewinMarkShown())
            return false;
        EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1_0"))->text(), QStringLiteral("VERDI"));
        EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1_2"))->text(),
                  QStringLiteral("10-10-1948"));
        EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1_6"))->text(),
                  QStringLiteral("VERONA"));
        EXPECT_EQ(window->findChild<QTableWidget *>(QStringLiteral("grid1"))->rowCount(), 1);
        // "rimuovi collegamento mw" is there for the linked patient; linking again is not.
        EXPECT_TRUE(window->millewinCommand(QStringLiteral("rimuovi_collegamento_mw"))->isEnabled());
        EXPECT_FALSE(window->millewinCommand(QStringLiteral("collega_paziente_mw"))->isEnabled());
        // A mechanical valve: the doctor sets the range.
        auto set = [&](const char *name, const QString &text) {
            window->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
        };
        set("Text2_0", QStringLiteral("2,5"));
        set("Text2_1", QStringLiteral("3"));
        set("Text2_2", QStringLiteral("3,5"));
        window->findChild<QRadioButton *>(QStringLiteral("Option2_0"))->setChecked(true);
        screenshot(*window, QStringLiteral("arcnew-importato"));
        saved = window->salvaEdEsci();
        if (!saved)
            window->reject();
        return true;
    });
    f.child<QAction>(QStringLiteral("importa_mw"))->trigger();
    ASSERT_TRUE(imported);
    ASSERT_TRUE(saved) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    // Offered: the two that are imported ("0" is not).
    EXPECT_TRUE(
        f.prompter.texts().contains(QStringLiteral("Nel database di origine sono presenti  2 rilievi INR\r\n"
                                                   "Si desidera importarli nell'archivio di Velk?")))
        << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    // The loaded patient carries his link; two results became readings ("0" did not).
    Session &s = *f.session;
    ASSERT_TRUE(s.pazienteCaricato);
    EXPECT_TRUE(s.patient.milleImport);
    EXPECT_EQ(s.patient.milleCodice, kVerdi);
    EXPECT_EQ(s.patient.milleProblemCode, QStringLiteral("PB9"));
    const QString id = s.patient.currentId;
    QSqlQuery q(s.archive()->db());
    q.prepare(QStringLiteral("SELECT valore FROM rilievi WHERE id = ? ORDER BY data"));
    q.addBindValue(s.patient.currentId);
    ASSERT_TRUE(q.exec());
    QList<double> values;
    while (q.next())
        values << q.value(0).toDouble();
    ASSERT_EQ(values.size(), 2);
    EXPECT_NEAR(values[0], 2.35, 1e-6);
    EXPECT_NEAR(values[1], 3.1, 1e-6);

    // A calculation, stored: the result goes into the Millewin chart.
    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_1", QStringLiteral("3,1"));
    f.type("Text1_2", QStringLiteral("2,8"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed()) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger(); // Yes: store
    EXPECT_TRUE(
        f.prompter.texts().contains(QStringLiteral("aggiornare la tabella accertamenti di Millewin?")));
    QSqlQuery rows(mw.db->db());
    ASSERT_TRUE(rows.exec(QStringLiteral("SELECT ac_val, ac_norma, pb_code, userid FROM cart_accert WHERE "
                                         "ac_nt_code = '90.75.4' AND rowid IS NOT NULL ORDER BY rowid_master "
                                         "NULLS FIRST")));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("2.8"));
    EXPECT_EQ(rows.value(1).toString(), QStringLiteral("(2,5 - 3,5)"));
    EXPECT_EQ(rows.value(2).toString(), QStringLiteral("PB9"));
    EXPECT_EQ(rows.value(3).toString(), QStringLiteral("MED1"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("2,8"));
    EXPECT_FALSE(rows.next());
    QSqlQuery diary(mw.db->db());
    ASSERT_TRUE(diary.exec(QStringLiteral("SELECT count(*) FROM cart_descriz")));
    ASSERT_TRUE(diary.next());
    EXPECT_EQ(diary.value(0).toInt(), 1);
    // The string's password left in clear in Velk.ini went to the user's store at start-up.
    EXPECT_FALSE(f.folder.read(QStringLiteral("Velk.ini")).contains(QStringLiteral("segreta")));
    EXPECT_EQ(
        f.logLines(QStringLiteral("(mw_connect) spostata dalle impostazioni nell'archivio delle password")),
        1);

    // Imported again (F7 in his window) and saved: every result of Millewin, the one Velk
    // wrote among them, has a reading on its date already; nothing is added.
    auto readings = [&] {
        QSqlQuery count(s.archive()->db());
        count.prepare(QStringLiteral("SELECT count(*) FROM rilievi WHERE id = ?"));
        count.addBindValue(id);
        return count.exec() && count.next() ? count.value(0).toInt() : -1;
    };
    ASSERT_EQ(readings(), 3);
    bool again = false;
    driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
        auto *window = qobject_cast<ArcnewWindow *>(w);
        if (!again) {
            again = true;
            QTimer::singleShot(0, window->millewinCommand(QStringLiteral("millewin")), &QAction::trigger);
            return false;
        }
        if (!imported)
            return false;
        EXPECT_TRUE(window->salvaEdEsci());
        return true;
    });
    imported = false;
    f.window->findChild<PatientCommands *>()->editPatient(id);
    EXPECT_TRUE(imported);
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral(
        "I rilievi INR del database di origine (3) sono già tutti nell'archivio di Velk: nessun "
        "rilievo importato")))
        << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    EXPECT_EQ(readings(), 3);
}

// A patient removed from Millewin loses his link, and the status line says so.
TEST(MillewinRoad, APatientGoneFromMillewinIsUnlinkedAndTheDoctorSeesIt)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    WindowFixture f;
    f.fill([&](ArchiveDb &archive) {
        QSqlQuery q(archive.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO clienti (id, cognome, nome, completo, nascita, "
                                             "sesso, diagnosi, target, min, max, ace, "
                                             "status, mille_import, mille_codice, mille_userid, "
                                             "mille_pb_code) VALUES ('VRDGPP48R10H501X', 'VERDI', "
                                             "'GIUSEPPE', 'VERDI GIUSEPPE', '1948-10-10', 'M', 'FA', 2.5, 2, "
                                             "3, 0, 1, 1, 'NONPIUINMILLEWIN000000', "
                                             "'MED1', 'PB9')")));
        ASSERT_TRUE(q.exec());
    });
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    ASSERT_TRUE(f.window->loadPatient(QStringLiteral("VRDGPP48R10H501X")));
    ASSERT_TRUE(f.session->patient.milleImport);
    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_1", QStringLiteral("2,4"));
    f.type("Text1_2", QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
    f.window->report().salva_rilievo();
    EXPECT_TRUE(
        f.child<QLabel>(QStringLiteral("Label1_7"))->text().contains(QStringLiteral("collegamento rimosso")))
        << f.child<QLabel>(QStringLiteral("Label1_7"))->text().toStdString();
    EXPECT_FALSE(f.session->patient.milleImport);
    QSqlQuery q(f.session->archive()->db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT mille_import FROM clienti WHERE id = 'VRDGPP48R10H501X'")));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toBool());
    EXPECT_EQ(f.logLines(QStringLiteral("collegamento rimosso NONPIUINMILLEWIN000000")), 1);
}

// An archived patient is linked to the one of two namesakes the doctor picks, then the
// link is removed again: both reach the archive and the patient in hand.
TEST(MillewinRoad, LinkingAmongNamesakesAndRemovingTheLink)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    const QString twin = QStringLiteral("MW00000000000000000013");
    mw.exec(
        QStringLiteral("INSERT INTO pazienti (codice, cognome, nome, sesso, nascita, userid, codice_fiscale) "
                       "VALUES (?, 'VERDI', 'GIUSEPPE', 'M', '1948-10-10', 'MED1', 'VRDGPP48R10L736Q')"),
        {twin});
    mw.exec(
        QStringLiteral("INSERT INTO nos_002 (codice, userid, pa_ind, resid_civico, pa_cit, pa_pro, pa_cap, "
                       "pa_tel, email) VALUES (?, 'MED1', 'CALLE LARGA', '7', 'VENEZIA', 'VE', '30100', "
                       "'041111', NULL)"),
        {twin});
    const QString id = QStringLiteral("VRDGPP48R10H501X");
    WindowFixture f;
    f.fill([&](ArchiveDb &archive) {
        QSqlQuery q(archive.db());
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO clienti (id, cognome, nome, completo, nascita, sesso, diagnosi, target, min, max, "
            "ace, "
            "status, mille_import, indirizzo, comune) VALUES (?, 'VERDI', 'GIUSEPPE', 'VERDI GIUSEPPE', "
            "'1948-10-10', 'M', 'FIBRILLAZIONE ATRIALE', 2.5, 2, 3, 0, 1, 0, 'VECCHIO INDIRIZZO', 'ROMA')")));
        q.addBindValue(id);
        ASSERT_TRUE(q.exec());
    });
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.window->loadPatient(id));
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    f.prompter.reply(QStringLiteral("2")); // the second namesake

    int phase = 0;
    ModalDriver driver;
    driver.on(QStringLiteral("frm_mw_access"), [&](QWidget *window) {
        auto *password = window->findChild<QLineEdit *>(QStringLiteral("Text1"));
        password->setText(QStringLiteral("bianchi1"));
        QTest::keyClick(password, Qt::Key_Return);
        return true;
    });
    driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
        auto *window = qobject_cast<ArcnewWindow *>(w);
        QAction *link = window->millewinCommand(QStringLiteral("collega_paziente_mw"));
        QAction *unlink = window->millewinCommand(QStringLiteral("rimuovi_collegamento_mw"));
        if (phase == 0) {
            EXPECT_TRUE(link->isEnabled());
            EXPECT_FALSE(unlink->isEnabled());
            phase = 1;
            QTimer::singleShot(0, link, &QAction::trigger); // outside the driver: the login window follows
            return false;
        }
        if (phase == 1) {
            if (!window->millewinLink().milleImport)
                return false;
            EXPECT_EQ(window->millewinLink().codice, twin);
            EXPECT_TRUE(window->millewinMarkShown());
            EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1_6"))->text(),
                      QStringLiteral("VENEZIA"));
            EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text1_3"))->text(),
                      QStringLiteral("CALLE LARGA 7"));
            EXPECT_TRUE(unlink->isEnabled());
            EXPECT_FALSE(link->isEnabled());
            phase = 2;
            EXPECT_TRUE(window->salvaEdEsci());
            return true;
        }
        // The second opening: the linked patient loses his link.
        EXPECT_TRUE(window->millewinMarkShown());
        EXPECT_TRUE(unlink->isEnabled());
        unlink->trigger();
        EXPECT_FALSE(window->millewinMarkShown());
        EXPECT_TRUE(window->salvaEdEsci());
        return true;
    });
    auto *commands = f.window->findChild<PatientCommands *>();
    commands->editPatient(id);
    ASSERT_EQ(phase, 2);
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral("uniformare anche dati anagrafici")));
    EXPECT_TRUE(f.session->patient.milleImport);
    EXPECT_EQ(f.session->patient.milleCodice, twin);
    auto stored = [&] {
        QSqlQuery q(f.session->archive()->db());
        q.prepare(
            QStringLiteral("SELECT mille_import, mille_codice, mille_userid FROM clienti WHERE id = ?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        return QStringList{q.value(0).toBool() ? QStringLiteral("1") : QStringLiteral("0"),
                           q.value(1).toString(), q.value(2).toString()};
    };
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1"), twin, QStringLiteral("MED1")}));
    // No readings were fetched for a link: nothing is offered.
    EXPECT_FALSE(f.prompter.texts().join(QLatin1Char('|')).contains(QStringLiteral("rilievi INR")));

    commands->editPatient(id);
    EXPECT_FALSE(f.session->patient.milleImport);
    EXPECT_EQ(stored().value(0), QStringLiteral("0"));
}

// A patient typed in directly after an import carries no link of that import.
TEST(MillewinRoad, APatientTypedInDirectlyIsNeverLinked)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    WindowFixture f;
    ASSERT_TRUE(f.start());
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    f.session->millewin.link.mille_import = true; // an earlier import of the run
    f.session->millewin.link.mille_codice = kVerdi;
    f.session->millewin.link.results = {{QDate(2026, 1, 1), QStringLiteral("2,5")}};
    bool checked = false;
    ModalDriver driver;
    driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
        auto *window = qobject_cast<ArcnewWindow *>(w);
        EXPECT_FALSE(window->millewinLink().milleImport);
        EXPECT_FALSE(window->millewinMarkShown());
        EXPECT_TRUE(window->millewinCommand(QStringLiteral("millewin"))->isEnabled());
        // Once a Millewin problem is taken, another indication from the list drops it,
        // and the doctor is told how to keep it.
        window->setMillewinAvailable(true, true);
        window->setProblems({{QStringLiteral("FIBRILLAZIONE ATRIALE"), QStringLiteral("01/01/2020"),
                              QStringLiteral("01/01/2024"), QStringLiteral("P1")}});
        window->chooseProblem(0);
        EXPECT_EQ(window->millewinLink().problemCode, QStringLiteral("P1"));
        auto *combo = window->findChild<QComboBox *>(QStringLiteral("Combo1"));
        EXPECT_GT(combo->count(), 1);
        f.prompter.answer(PromptAnswer::Ok);
        combo->activated(1);
        EXPECT_TRUE(f.prompter.texts().value(0).startsWith(QStringLiteral(
            "Se la patologia è selezionata da questa casella si perderà il collegamento con Millewin.")));
        EXPECT_EQ(f.prompter.messages().value(0).title, QStringLiteral("Attenzione"));
        EXPECT_TRUE(window->millewinLink().problemCode.isEmpty());
        checked = true;
        window->reject();
        return true;
    });
    f.window->findChild<PatientCommands *>()->newPatient();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(f.session->millewin.link.mille_import);
    EXPECT_TRUE(f.session->millewin.link.results.isEmpty());
}

// A cancelled import leaves the window empty, and the next one (F7) still fills it.
TEST(MillewinRoad, ACancelledImportDoesNotStopTheNext)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw;
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    fillPractice(mw);
    WindowFixture f;
    ASSERT_TRUE(f.start());
    f.settings().setValue(QStringLiteral("Config"), QStringLiteral("mw_connect"), mw.odbcString());
    ASSERT_TRUE(f.open());
    f.session->millewin.mw_login_ok = true; // logged in earlier in the run: no login window
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    int imports = 0;
    QString surnameAfterCancel = QStringLiteral("?"), surnameAfterImport;
    ModalDriver driver;
    driver.on(QStringLiteral("millewindb"), [&](QWidget *w) {
        auto *window = qobject_cast<MillewindbWindow *>(w);
        if (++imports == 1) {
            window->reject();
            return true;
        }
        window->search(QStringLiteral("VERDINI"));
        window->choosePatientRow(0);
        window->importa();
        return true;
    });
    driver.on(QStringLiteral("arcnew"), [&](QWidget *w) {
        auto *window = qobject_cast<ArcnewWindow *>(w);
        if (imports == 1 && surnameAfterCancel == QLatin1String("?")) {
            surnameAfterCancel = window->findChild<QLineEdit *>(QStringLiteral("Text1_0"))->text();
            EXPECT_FALSE(window->millewinMarkShown());
            QTimer::singleShot(0, window->millewinCommand(QStringLiteral("millewin")), &QAction::trigger);
            return false;
        }
        if (imports < 2 || !window->millewinMarkShown())
            return false;
        surnameAfterImport = window->findChild<QLineEdit *>(QStringLiteral("Text1_0"))->text();
        window->reject();
        return true;
    });
    f.child<QAction>(QStringLiteral("importa_mw"))->trigger();
    EXPECT_EQ(imports, 2);
    EXPECT_EQ(surnameAfterCancel, QString());
    EXPECT_EQ(surnameAfterImport, QStringLiteral("VERDINI"));
}
