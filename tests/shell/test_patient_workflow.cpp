#include "ArchiveFixture.h"
#include "PatientList.h"
#include "ServiceDb.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

/// A few hundred made-up patients and the ones the tests look at.
void practice(ArchiveDb &a)
{
    fillArchive(a, 300);
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("RSSMRA50C03H501X"),
                               .cognome = QStringLiteral("ROSSI"),
                               .nome = QStringLiteral("MARIO"),
                               .nascita = QDate(1950, 3, 3),
                               .target = 3,
                               .telefono = QStringLiteral("0612345678"),
                               .cellulare = QStringLiteral("3331234567"),
                               .commenti = QStringLiteral("controllare la funzione renale")}));
    ASSERT_TRUE(addReading(a, QStringLiteral("RSSMRA50C03H501X"), QDate(2026, 1, 5), 2.9, 30));
    // Entered last, dated earlier; its dose is not a whole number of quarter tablets.
    ASSERT_TRUE(addReading(a, QStringLiteral("RSSMRA50C03H501X"), QDate(2026, 2, 2), 2.3, 27.3, 30, true));
    ASSERT_TRUE(a.database().exec(
        QStringLiteral("INSERT INTO eventi (id_cliente, data_evento, tipo_evento, descr_breve, "
                       "event_descr, status) VALUES (?, ?, 'EMO', 'epistassi', '', 'A')"),
        {QStringLiteral("RSSMRA50C03H501X"), QDate(2026, 1, 20)}));
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("RSSDAA40A41H501Y"),
                               .cognome = QStringLiteral("ROSSI"),
                               .nome = QStringLiteral("ADA"),
                               .active = false}));
    ASSERT_TRUE(
        addPatient(a, {.id = QStringLiteral("NEW"),
                       .cognome = QStringLiteral("AAAANUOVO"),
                       .nome = QStringLiteral("PAZIENTE"),
                       .nascita = QDate(2000, 2, 29),
                       .commenti = QStringLiteral("{\\rtf1\\ansi {\\b allergia} al lattosio\\par}")}));
}

QStringList listed(const WindowFixture &f)
{
    QStringList out;
    auto *model = f.child<QTableView>(QStringLiteral("g1"))->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 1).data().toString();
    return out;
}

QString text(const WindowFixture &f, const char *box)
{
    return f.child<QLineEdit>(QString::fromLatin1(box))->text();
}

void typeInto(WindowFixture &f, const char *box, const QString &keys)
{
    auto *w = f.child<QLineEdit>(QString::fromLatin1(box));
    w->setFocus();
    QTest::keyClicks(w, keys);
}

void loadRossi(WindowFixture &f)
{
    typeInto(f, "Text4", QStringLiteral("rossi m"));
    QTest::keyClick(f.child(QStringLiteral("Text4")), Qt::Key_Return);
    ASSERT_TRUE(f.session->pazienteCaricato);
}

QString hint(WindowFixture &f, const QString &control)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(f.child(control), &enter);
    return f.child<QLabel>(QStringLiteral("Label1_7"))->text();
}

} // namespace

TEST(PatientWorkflow, TypingNarrowsTheListAndAnEmptyBoxEmptiesIt)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    const int active = int(listed(f).size());
    EXPECT_GT(active, 250); // the activation lists the active patients
    EXPECT_FALSE(listed(f).contains(QStringLiteral("ROSSI ADA")));

    typeInto(f, "Text4", QStringLiteral("  ro"));
    EXPECT_EQ(text(f, "Text4"), QStringLiteral("RO")); // capitals, no leading spaces
    const QStringList ro = listed(f);
    typeInto(f, "Text4", QStringLiteral("ss"));
    const QStringList ross = listed(f);
    EXPECT_LT(ross.size(), ro.size());
    EXPECT_LT(ro.size(), active);
    EXPECT_TRUE(ross.contains(QStringLiteral("ROSSI MARIO")));
    EXPECT_FALSE(ross.contains(QStringLiteral("ROSSI ADA"))); // inactive
    for (const QString &name : ross)
        EXPECT_TRUE(name.startsWith(QStringLiteral("ROSS"), Qt::CaseInsensitive)) << qPrintable(name);
    EXPECT_EQ(
        hint(f, QStringLiteral("g1")),
        QStringLiteral("Pazienti archiviati: %1 - Doppio click sul paziente per caricarlo. Click destro per "
                       "menù contestuale")
            .arg(ross.size()));

    auto *search = f.child<QLineEdit>(QStringLiteral("Text4"));
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_TRUE(listed(f).isEmpty());
    QTest::keyClick(search, Qt::Key_Return); // nothing to load
    EXPECT_FALSE(f.session->pazienteCaricato);
    QTest::keyClicks(search, QStringLiteral(" "));
    EXPECT_EQ(search->text(), QString());
    EXPECT_TRUE(listed(f).isEmpty());
}

TEST(PatientWorkflow, EnterLoadsTheFirstPatientAndNuovoCalcoloResets)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    loadRossi(f);

    EXPECT_EQ(text(f, "Text1_0"), QStringLiteral("27,5")); // rounded to quarter tablets
    EXPECT_EQ(text(f, "Text1_1"), QStringLiteral("2,3"));  // INR of the reading entered last
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("02/02/2026"));
    EXPECT_EQ(text(f, "Text1_2"), QString());
    EXPECT_EQ(text(f, "Text1_3"), QStringLiteral("75")); // birthday tomorrow
    EXPECT_EQ(text(f, "Text2"), QStringLiteral("ROSSI MARIO 0612345678 3331234567"));
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("3"));
    EXPECT_EQ(f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText(),
              QStringLiteral("controllare la funzione renale"));
    EXPECT_FALSE(f.child(QStringLiteral("Option1_0"))->isEnabled());
    EXPECT_FALSE(f.child(QStringLiteral("Check1"))->isEnabled());
    for (const char *name :
         {"mostra_rilievi", "modifica_record", "elimina_record", "segnalazione_evento", "telefona"})
        EXPECT_TRUE(f.window->action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(f.session->patient.currentId, QStringLiteral("RSSMRA50C03H501X"));
    EXPECT_FLOAT_EQ(f.session->calc.stored_dose, 27.3f);
    EXPECT_EQ(hint(f, QStringLiteral("Text1_0")),
              QStringLiteral(
                  "la dose settimanale che il paziente assume attualmente è fissata in data 02/02/2026  in  "
                  "27,5 mg"));
    EXPECT_EQ(hint(f, QStringLiteral("g1")),
              QStringLiteral("Paziente caricato: ROSSI MARIO - inserire ultimo INR per "
                             "calcolo - click destro per opzioni"));
    EXPECT_EQ(f.logLines(QStringLiteral(">[carica_cliente] >>ROSSI MARIO 0612345678 3331234567\n") +
                         QString(36, QLatin1Char('-'))),
              1);
    // Two readings 28 days apart, both at or above min: the whole time is covered.
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label5"))->text(), QStringLiteral("100,0"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_0"))->text(), QStringLiteral("28"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_1"))->text(), QStringLiteral("28"));
    EXPECT_EQ(f.child(QStringLiteral("Shape1"))->width(), f.child(QStringLiteral("Shape2"))->width());
    EXPECT_EQ(hint(f, QStringLiteral("Label5")), QStringLiteral("La copertura terapeutica è pari al 100,0%"));
    EXPECT_EQ(hint(f, QStringLiteral("Label3_1")),
              QStringLiteral("numero giorni totali del trattamento: 28"));
    auto *eventMark = f.child(QStringLiteral("Picture1_12"));
    EXPECT_TRUE(eventMark->isVisible());
    EXPECT_EQ(eventMark->toolTip(), QStringLiteral("epistassi == 20/01/2026"));

    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    for (const char *box : {"Text1_0", "Text1_1", "Text1_2", "Text1_3", "Text2"})
        EXPECT_EQ(text(f, box), QString()) << box;
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QString());
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("2,5"));
    EXPECT_TRUE(f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText().isEmpty());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label5"))->text(), QString());
    EXPECT_EQ(f.child(QStringLiteral("Shape1"))->width(), 0);
    EXPECT_FALSE(eventMark->isVisible());
    EXPECT_FALSE(f.session->patient.coverage);
    EXPECT_FALSE(f.session->pazienteCaricato);
    EXPECT_TRUE(f.session->patient.currentId.isEmpty());
    EXPECT_EQ(f.session->calc.stored_dose, 0.0f);
    EXPECT_TRUE(f.child(QStringLiteral("Option1_0"))->isEnabled());
    EXPECT_TRUE(f.child(QStringLiteral("Check1"))->isEnabled());
    EXPECT_FALSE(f.window->action(QStringLiteral("mostra_rilievi"))->isEnabled());
    EXPECT_TRUE(f.child(QStringLiteral("Text1_0"))->hasFocus());
}

TEST(PatientWorkflow, NuovoCalcoloInPointModeShowsTheTargetWithAPoint)
{
    LocaleScope locale(kEnglish);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    loadRossi(f);
    EXPECT_EQ(text(f, "Text1_0"), QStringLiteral("27.5"));
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("3"));
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("2.5"));
    QTest::mouseClick(f.child(QStringLiteral("Picture1_7")), Qt::LeftButton); // "azzera" resets as well
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("2.5"));
}

TEST(PatientWorkflow, APatientWithoutReadingsLoadsWithEmptyDoseAndInr)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    loadRossi(f); // a patient with readings first: nothing of his may stay
    f.child<QLineEdit>(QStringLiteral("Text4"))->clear();
    typeInto(f, "Text4", QStringLiteral("aaaa"));
    QTest::mouseClick(f.child(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(f.session->patient.currentId, QStringLiteral("NEW"));
    EXPECT_EQ(text(f, "Text1_0"), QString());
    EXPECT_EQ(text(f, "Text1_1"), QString());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QString());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label5"))->text(), QString());
    EXPECT_EQ(f.child(QStringLiteral("Shape1"))->width(), 0);
    EXPECT_FALSE(f.child(QStringLiteral("Picture1_12"))->isVisible());
    EXPECT_EQ(hint(f, QStringLiteral("Label3_0")),
              QStringLiteral("stima dei giorni trascorsi entro il range terapeutico "
                             "(disponibile solo per pazienti archiviati)"));
    EXPECT_EQ(text(f, "Text1_3"), QStringLiteral("26")); // born on 29 February, birthday passed on 1 March
    EXPECT_EQ(text(f, "Text5"), QStringLiteral("2,5"));
    EXPECT_TRUE(f.session->patient.noReadings);
    // Notes kept as rich text are shown as text, not as their codes.
    EXPECT_EQ(f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText().trimmed(),
              QStringLiteral("allergia al lattosio"));
    EXPECT_EQ(f.session->calc.stored_dose, 0.0f);
}

TEST(PatientWorkflow, OnlyATelephoneOfNineCharactersEnablesTheCall)
{
    WindowFixture f;
    f.fill([](ArchiveDb &a) {
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("T8"),
                                   .cognome = QStringLiteral("OTTO"),
                                   .telefono = QStringLiteral(" 12345678 "),
                                   .email = QStringLiteral("a@b.it")}));
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("T9"),
                                   .cognome = QStringLiteral("NOVE"),
                                   .telefono = QStringLiteral("123456789"),
                                   .email = QStringLiteral("nove@posta.it")}));
    });
    ASSERT_TRUE(f.open());
    auto *call = f.window->action(QStringLiteral("telefona"));
    auto *mail = f.window->action(QStringLiteral("email_referto"));
    auto *phone = f.child(QStringLiteral("Picture2_0"));
    auto *email = f.child(QStringLiteral("Picture2_1"));
    // Loaded on their own, then one after the other: the short number never keeps a call
    // enabled by the patient before.
    for (const QStringList &order : {QStringList{"T8"}, QStringList{"T9", "T8"}}) {
        for (const QString &id : order)
            ASSERT_TRUE(f.window->loadPatient(id));
        EXPECT_FALSE(call->isEnabled());
        EXPECT_FALSE(phone->isVisible());
        EXPECT_FALSE(mail->isEnabled());
        EXPECT_FALSE(email->isVisible());
    }
    ASSERT_TRUE(f.window->loadPatient(QStringLiteral("T9")));
    EXPECT_TRUE(call->isEnabled());
    EXPECT_TRUE(phone->isVisible());
    EXPECT_EQ(phone->toolTip(), QStringLiteral("Chiama NOVE  123456789"));
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_EQ(email->toolTip(), QStringLiteral("email NOVE  nove@posta.it"));
    // The reset hides the buttons; the menu entries stay as they were.
    f.window->azzera_modulo();
    EXPECT_FALSE(phone->isVisible());
    EXPECT_TRUE(call->isEnabled());
}

TEST(PatientWorkflow, InputBoxesTakeDigitsAndOneSeparator)
{
    struct {
        QLocale locale;
        const char *typed;
        const char *shown;
        QList<int> cues;
    } cases[] = {
        {kItalian, "2.5", "2,5", {}},
        {kItalian, "2,5,", "2,5", {2}}, // a second separator is refused with cue 2
        {kItalian, "2.5.1", "2,51", {2}},
        {kItalian, "1a-b2", "12", {}}, // other characters go without a sound
        {kEnglish, "2,5", "2.5", {}},
        {kEnglish, "3..", "3.", {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        LocaleScope locale(c.locale);
        WindowFixture f;
        ASSERT_TRUE(f.open());
        f.cues.played.clear();
        typeInto(f, "Text1_2", QString::fromLatin1(c.typed));
        EXPECT_EQ(text(f, "Text1_2"), QString::fromLatin1(c.shown));
        EXPECT_EQ(f.cues.played, c.cues);
    }
}

TEST(PatientWorkflow, TabAndEnterMoveOnWithCueOne)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    ASSERT_TRUE(f.open());
    auto *dose = f.child(QStringLiteral("Text1_0"));
    dose->setFocus();
    f.cues.played.clear();
    QTest::keyClick(dose, Qt::Key_Tab);
    EXPECT_TRUE(f.child(QStringLiteral("Text1_1"))->hasFocus());
    // The box in use is yellow, the one left is white again.
    EXPECT_EQ(f.child(QStringLiteral("Text1_1"))->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(dose->palette().color(QPalette::Base), QColor(Qt::white));
    QTest::keyClick(f.child(QStringLiteral("Text1_1")), Qt::Key_Return);
    EXPECT_TRUE(f.child(QStringLiteral("Text1_2"))->hasFocus());
    // No patient loaded: Enter in the last INR moves on as well.
    typeInto(f, "Text1_2", QStringLiteral("2,5"));
    QTest::keyClick(f.child(QStringLiteral("Text1_2")), Qt::Key_Return);
    EXPECT_TRUE(f.child(QStringLiteral("Text1_3"))->hasFocus());
    EXPECT_EQ(f.cues.played, (QList<int>{1, 1, 1}));
    EXPECT_TRUE(
        f.child<QLabel>(QStringLiteral("Label1_7"))->text().isEmpty()); // a box in use clears the hint
}

TEST(PatientWorkflow, EnterInTheLastInrOfALoadedPatientAsksForTheCalculation)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    loadRossi(f);
    int asked = 0;
    QObject::connect(f.window.get(), &MainWindow::calculationRequested, [&asked] { ++asked; });
    typeInto(f, "Text1_2", QStringLiteral("0"));
    QTest::keyClick(f.child(QStringLiteral("Text1_2")), Qt::Key_Return); // INR 0: moves on
    EXPECT_EQ(asked, 0);
    f.child<QLineEdit>(QStringLiteral("Text1_2"))->setText(QStringLiteral("3,4"));
    typeInto(f, "Text1_2", QString());
    QTest::keyClick(f.child(QStringLiteral("Text1_2")), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    QTest::keyClick(f.child(QStringLiteral("Text2")), Qt::Key_Return);
    EXPECT_EQ(asked, 2);
}

TEST(PatientWorkflow, DoubleClickOnAnInactivePatientLoadsAndOpensHim)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    QStringList opened;
    QObject::connect(f.window.get(), &MainWindow::patientWindowRequested,
                     [&opened](const QString &id) { opened << id; });

    QTest::mouseClick(f.child(QStringLiteral("Option2_1")), Qt::LeftButton); // "Tutti"
    const QStringList all = listed(f);
    ASSERT_TRUE(all.contains(QStringLiteral("ROSSI ADA")));
    auto *list = f.child<QTableView>(QStringLiteral("g1"));
    auto doubleClick = [&](const QString &name) {
        const QModelIndex index = list->model()->index(int(all.indexOf(name)), 1);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(f.session->patient.currentId, QStringLiteral("RSSMRA50C03H501X"));
    EXPECT_TRUE(opened.isEmpty()); // an active patient is only loaded
    doubleClick(QStringLiteral("ROSSI ADA"));
    EXPECT_TRUE(f.session->pazienteCaricato);
    EXPECT_EQ(f.session->patient.currentId, QStringLiteral("RSSDAA40A41H501Y"));
    EXPECT_EQ(text(f, "Text2"), QStringLiteral("ROSSI ADA  "));
    EXPECT_EQ(opened, QStringList{QStringLiteral("RSSDAA40A41H501Y")});
}

TEST(PatientWorkflow, EnterInTheListLoadsTheCurrentRowAndKeepsItSelected)
{
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    auto *list = f.child<QTableView>(QStringLiteral("g1"));
    list->setFocus();
    list->setCurrentIndex(list->model()->index(5, 1));
    const QString id = list->model()->index(5, 3).data().toString();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.session->patient.currentId, id);
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 5);
}

TEST(PatientWorkflow, ActivationRunsAgainOnlyAfterAnotherWindowOfTheProgram)
{
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    typeInto(f, "Text4", QStringLiteral("ROSSI"));
    const int narrowed = int(listed(f).size());

    // The window system moves the focus; offscreen it has to be waited for.
    auto focusOn = [](QWidget *w) {
        w->activateWindow();
        return QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); });
    };
    auto returnTo = [&](QWidget *other) {
        other->show();
        EXPECT_TRUE(focusOn(other));
        other->close();
        EXPECT_TRUE(focusOn(f.window.get()));
    };
    QMessageBox box(QMessageBox::Information, QStringLiteral("Velk"), QStringLiteral("messaggio"),
                    QMessageBox::Ok, f.window.get());
    returnTo(&box);
    EXPECT_EQ(listed(f).size(), narrowed); // a message is not a window of its own

    // Back from a window of the program the list is made again: what the search box
    // asks for, or with an empty box the active patients.
    QDialog dialog(f.window.get());
    returnTo(&dialog);
    EXPECT_EQ(listed(f).size(), narrowed);
    EXPECT_TRUE(f.child<QRadioButton>(QStringLiteral("Option2_0"))->isChecked());
    f.child<QLineEdit>(QStringLiteral("Text4"))->clear();
    QDialog another(f.window.get());
    returnTo(&another);
    EXPECT_EQ(listed(f).size(), PatientList(*f.session->archive()).active().size());
}

TEST(PatientWorkflow, CommandLineCodeLoadsItsPatientOnce)
{
    const QString code = QStringLiteral("MW0000000000000000001A");
    WindowFixture f;
    f.fill([&code](ArchiveDb &a) {
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("LINKED"),
                                   .cognome = QStringLiteral("VERDI"),
                                   .nome = QStringLiteral("LUCA"),
                                   .milleImport = true,
                                   .milleCodice = code}));
    });
    ASSERT_TRUE(f.open(QStringLiteral(" ") + code));
    EXPECT_EQ(f.session->patient.currentId, QStringLiteral("LINKED"));
    EXPECT_EQ(f.session->patient.milleCodice, code);
    EXPECT_EQ(f.logLines(QStringLiteral("\nMilleImport:") + code + QLatin1Char('\n')), 1);
    f.window->azzera_modulo();
    EXPECT_TRUE(f.session->patient.milleCodice.isEmpty());
    f.window->activate();
    EXPECT_FALSE(f.session->pazienteCaricato);
}

TEST(PatientWorkflow, HintLineFollowsThePointer)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    const struct {
        const char *control;
        const char *hint;
    } fixed[] = {
        {"Text4", "casella ricerca: digitare il cognome e nome del paziente richiesto. Spazio per richiamare "
                  "la lista completa"},
        {"Command1", "carica il primo elemento della lista"},
        {"Text1_0", "immettere la dose settimanale che il paziente sta assumendo. Premere [F4] per il modulo "
                    "di inserimento assistito"},
        {"Text1_3", "immettere l'età in anni del paziente - campo opzionale -"},
        {"Text2", "recapiti telefonici assistito. Campo correntemente vuoto."},
        {"Option1_0", "farmaco selezionato: warfarin"},
        {"Picture1_8", "mostra i rilievi - solo per pazienti archiviati-"},
        {"Picture1_10", "chiudi sessione di lavoro"},
        {"Picture2_3", "database remoto non accessibile: è attivo il db locale"},
        {"Frame5", ""},
    };
    for (const auto &c : fixed)
        EXPECT_EQ(hint(f, QString::fromLatin1(c.control)), QString::fromUtf8(c.hint)) << c.control;
    loadRossi(f);
    EXPECT_EQ(hint(f, QStringLiteral("Text1_1")),
              QStringLiteral("il valore del penultimo INR disponibile è pari a  2,3"));
    EXPECT_EQ(hint(f, QStringLiteral("Text1_3")), QStringLiteral("l'età del paziente è  di 75 anni"));
    EXPECT_EQ(hint(f, QStringLiteral("Picture1_8")),
              QStringLiteral("mostra i precedenti rilievi del paziente"));
    f.child(QStringLiteral("Text2"))->setFocus();
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("nome del paziente - comparirà nel referto -"));
}

TEST(PatientWorkflow, TargetArrowsAndLimits)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    ASSERT_TRUE(f.open());
    auto *target = f.child<QLineEdit>(QStringLiteral("Text5"));
    auto *down = f.child(QStringLiteral("Command2_0"));
    auto *up = f.child(QStringLiteral("Command2_1"));
    const struct {
        const char *start;
        QWidget *arrow;
        const char *result;
    } steps[] = {{"2,5", up, "2,6"},
                 {"2,5", down, "2,4"},
                 {"4,5", up, "4,5"},
                 {"1,5", down, "1,5"},
                 {"", down, "1,5"}};
    for (const auto &s : steps) {
        target->setText(QString::fromLatin1(s.start));
        QTest::mouseClick(s.arrow, Qt::LeftButton);
        EXPECT_EQ(target->text(), QString::fromLatin1(s.result)) << s.start;
    }
    target->clear();
    typeInto(f, "Text5", QStringLiteral("2,75"));
    EXPECT_EQ(target->text(), QStringLiteral("2,7")); // three characters typed at most
    target->setFocus();
    target->setText(QStringLiteral("1,4"));
    f.child(QStringLiteral("Text1_0"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("target INR inferiore al minimo consentito. Verrà adottato il valore 1,5"));
    EXPECT_EQ(target->text(), QStringLiteral("1,5"));
}

TEST(PatientWorkflow, InputFontIsAppliedAndKeptForThePractice)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    QFont chosen(QStringLiteral("DejaVu Sans"), 16);
    chosen.setBold(true);
    f.window->setFontChooser([](const QFont &) { return std::nullopt; });
    f.window->action(QStringLiteral("font_caselle"))->trigger();
    EXPECT_TRUE(f.session->service()->record(61).testo.isEmpty()); // cancelled: nothing kept

    f.window->setFontChooser([&chosen](const QFont &) { return std::optional<QFont>(chosen); });
    f.window->action(QStringLiteral("font_caselle"))->trigger();
    EXPECT_EQ(f.child(QStringLiteral("Text1_2"))->font().pointSize(), 16);
    EXPECT_TRUE(f.child(QStringLiteral("Text4"))->font().bold());
    EXPECT_EQ(f.child(QStringLiteral("Text2"))->font().pointSize(), 10);
    EXPECT_EQ(f.session->service()->record(61).testo, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.session->service()->record(62).testo, QStringLiteral("16"));
    EXPECT_TRUE(f.session->service()->record(63).switchOn);
    EXPECT_FALSE(f.session->service()->record(64).switchOn);
}

TEST(PatientWorkflow, NameBoxTakesThirtyFiveTypedCharacters)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    typeInto(f, "Text2", QString(40, QLatin1Char('x')));
    EXPECT_EQ(text(f, "Text2").size(), 35);
    const QString loaded = QStringLiteral("ROSSI MARIO 0612345678 3331234567 0698765432");
    f.child<QLineEdit>(QStringLiteral("Text2"))->setText(loaded);
    EXPECT_EQ(text(f, "Text2"), loaded); // a longer text put there by loading stays whole
}

TEST(PatientWorkflow, PatientMenuOpensWithTheRightButtonAndWithTheMenuKeyOnlyForALoadedPatient)
{
    WindowFixture f;
    f.fill(practice);
    ASSERT_TRUE(f.open());
    auto *menu = f.window->findChild<QMenu *>(QStringLiteral("arc_clienti"));
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"nuovo record", "mostra rilievi", "segnalazione evento",
                                    "modifica record", "elimina record", "telefona", "email referto",
                                    "lista tutti", "rapporto giornaliero", "stampa elenco"}));
    auto *list = f.child<QTableView>(QStringLiteral("g1"));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list, &key);
    EXPECT_FALSE(menu->isVisible());
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 5),
                            list->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list->viewport(), &mouse);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    loadRossi(f);
    QCoreApplication::sendEvent(list, &key);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}
