/*
 * Tests the report side of the main window: composing the text report, the rendered page, printing
 * to a PDF file, and the storing of a reading. That storing happens through printing, through the
 * unsaved-report question, or on close. ReportWindowTest fills the folder with three patients,
 * opens the window and selects the "File PDF" printer. calculate loads a patient, types the INR
 * and triggers genera_prospetto. printTo queues the printer answer and file name before triggering
 * stampa_prospetto. Results are read back from widgets, the prompter's recorded messages, the log,
 * SQL on the archive and the pdftotext and pdfinfo tools. The page view is probed with JavaScript
 * run in its QWebEnginePage.
 */
#include "ArchiveFixture.h"
#include "DateFormat.h"
#include "PageView.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QWebEnginePage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextBlock>
#include <QRegularExpression>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Italian locale: numbers use a decimal comma, as in "2,6" and "100,0", and dates carry Italian
// day and month names.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QString kRossi = QStringLiteral("RSSMRA50C03H501X");
const QString kVerdi = QStringLiteral("VRDGPP45A01F205Z");
const QString kNuovo = QStringLiteral("NVOPZN60A01H501Q");
// The date the tests expect the window to take as today; stored readings and the start-date limits
// are checked against it.
const QDate kToday(2026, 3, 2);
// The question raised when an unprinted report would be dropped; Yes stores it, No drops it,
// Cancel keeps it.
const QString kQuestion =
    QStringLiteral("Questo referto non è stato stampato e pertanto non è stato salvato.\n"
                   "Premere [SI] per salvare, [No] per proseguire senza archiviazione, [Cancel] per annullare");

/// Rossi: two readings, notes. Verdi: one reading. Nuovo: none, inactive.
void patients(ArchiveDb &a)
{
    // The notes are RTF; the printing test checks they come back unchanged after a save.
    ASSERT_TRUE(addPatient(a, {.id = kRossi,
                               .cognome = QStringLiteral("ROSSI"),
                               .nome = QStringLiteral("MARIO"),
                               .commenti = QStringLiteral("{\\rtf1\\ansi controllare la funzione renale\\par}")}));
    // Rossi's 2.9 on 5 January and 2.3 on 2 February span 28 days, the coverage shown before any
    // new save.
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 1, 5), 2.9, 30));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 2, 2), 2.3, 30, 30));
    ASSERT_TRUE(addPatient(a, {.id = kVerdi, .cognome = QStringLiteral("VERDI"), .nome = QStringLiteral("GIUSEPPE")}));
    ASSERT_TRUE(addReading(a, kVerdi, QDate(2026, 2, 2), 2.5, 35));
    // Inactive and without readings, so calculate must be given a dose for him; the acenocoumarol
    // flag matters to the marking test.
    ASSERT_TRUE(addPatient(a, {.id = kNuovo,
                               .cognome = QStringLiteral("NUOVO"),
                               .nome = QStringLiteral("PAZIENTE"),
                               .active = false,
                               .acenocoumarol = true}));
}

// Focuses, clears and types key by key, so the box's own key handling runs as it would for a user.
void type(WindowFixture &f, const char *box, const QString &text)
{
    auto *w = f.child<QLineEdit>(QString::fromLatin1(box));
    w->setFocus();
    w->clear();
    QTest::keyClicks(w, text);
}

/// Loads a patient and calculates for a new INR (and a dose and a previous INR when he has
/// no reading).
void calculate(WindowFixture &f, const QString &id, const QString &inr, const QString &dose = {})
{
    // A failed load stops the helper through ASSERT_TRUE before anything is typed.
    ASSERT_TRUE(f.window->loadPatient(id));
    // A dose also brings a previous INR, typed as "2,0", since a patient without readings has
    // neither.
    if (!dose.isEmpty()) {
        type(f, "Text1_0", dose);
        type(f, "Text1_1", QStringLiteral("2,0"));
    }
    type(f, "Text1_2", inr);
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    // On failure the prompter's texts, joined with '|', show what the window said instead.
    ASSERT_TRUE(f.window->report().composed()) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
}

/// Answers the printer question with Yes and the PDF file with `pdf`.
void printTo(WindowFixture &f, const QString &pdf)
{
    // Answers are queued in order: Yes for the printer question, then the PDF path for the file
    // request.
    f.prompter.answer(PromptAnswer::Yes).reply(pdf);
    f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
}

// Counts a patient's readings on a fresh connection to the folder's archive file; -1 if the query
// fails.
int readings(WindowFixture &f, const QString &id)
{
    // The archive of the data folder, also once the window has closed its own.
    auto archive = ArchiveDb::open(Paths::archiveFile(f.folder.path()));
    QSqlQuery q(archive->db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// First column of the first row on the window's own connection, or a null QVariant when there is
// no row; with ORDER BY codice DESC that row is the newest reading.
QVariant value(WindowFixture &f, const QString &sql, const QString &id)
{
    QSqlQuery q(f.session->archive()->db());
    q.prepare(sql);
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Extracts the PDF text with pdftotext -layout to standard output, waiting up to 30 s; an empty
// string if the tool fails.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF tests skip themselves when pdftotext is not on the PATH.
bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QTextEdit *reportBox(WindowFixture &f)
{
    return f.child<QTextEdit>(QStringLiteral("RichTextBox1"));
}

// Walks every fragment of every block and appends each bold fragment's text followed by '|'. A run
// that itself ends in '|', such as the 35-character "| calendario\tposologia\tdose in mg |",
// therefore shows as "||" before the next run.
QString boldRuns(const QTextEdit *box)
{
    QString bold;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() == QFont::Bold)
                bold += it.fragment().text() + QLatin1Char('|');
    return bold;
}

struct ReportWindowTest : ::testing::Test {
    // Declared before f, so the Italian locale is in force while the window is built and is
    // restored only after the window is destroyed.
    LocaleScope locale{kItalian};
    WindowFixture f;
    void SetUp() override
    {
        f.fill(patients);
        ASSERT_TRUE(f.open());
        // No printer is needed: the PDF file printer is always in the list.
        auto *printers = f.child<QComboBox>(QStringLiteral("Combo1"));
        // The entry is found by its visible name, so its position in the list does not matter.
        printers->setCurrentIndex(printers->findText(QStringLiteral("File PDF")));
    }
    // A file path inside the fixture's temporary data folder.
    QString pdf(const char *name) const { return f.folder.file(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ReportWindowTest, ComposedReportIsLaidOutWithItsBoldRuns)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    QTextEdit *box = reportBox(f);
    // The factory settings have the milligram column: the header row's run is 35 long.
    EXPECT_EQ(boldRuns(box), QStringLiteral("| calendario\tposologia\tdose in mg ||prossimo controllo:|"));
    // Block 1's first fragment gives the body font: Arial at 11 points.
    const QTextCharFormat body = box->document()->findBlockByNumber(1).begin().fragment().charFormat();
    EXPECT_EQ(body.font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(body.fontPointSize(), 11);
    // Block 3 carries four tab stops.
    EXPECT_EQ(box->document()->findBlockByNumber(3).blockFormat().tabPositions().size(), 4);
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("prec. INR : [2,3]  ultimo: [2,6]")))
        << qPrintable(box->toPlainText());
    // The cursor is left at the start of the composed text.
    EXPECT_EQ(box->textCursor().position(), 0);
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:tr_dose]conclusa routine formatta_rtf")), 1);
}

TEST(ReportInWindow, WithoutTheMilligramColumnTheHeaderRunIsShorter)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(patients);
    {
        auto service = ServiceDb::open(Paths::serviceFile(f.folder.path()));
        ASSERT_TRUE(service);
        // Turns off the tb_stampa row numbered 4 before the window reads its settings; the header
        // run then lacks "dose in mg" and becomes "| calendario\tposologia |".
        QSqlQuery(service->db()).exec(QStringLiteral("UPDATE tb_stampa SET \"switch\" = 0 WHERE numero = 4"));
    }
    ASSERT_TRUE(f.open());
    calculate(f, kRossi, QStringLiteral("2,6"));
    EXPECT_EQ(boldRuns(reportBox(f)), QStringLiteral("| calendario\tposologia ||prossimo controllo:|"));
}

TEST_F(ReportWindowTest, PrintingToPdfStoresTheReadingOnceAndMovesTheCoverage)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext missing";
    calculate(f, kRossi, QStringLiteral("2,6"));
    // 28 days of coverage before the save: 5 January to 2 February.
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_1"))->text(), QStringLiteral("28"));
    // The text view in front: the text is printed.
    f.child<QPushButton>(QStringLiteral("Command3"))->click();

    printTo(f, pdf("referto.pdf"));
    const QString text = pdfText(pdf("referto.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("| calendario"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("prossimo controllo: lunedì"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("ROSSI MARIO")));
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral("Stampare il referto su File PDF?")));

    // Printing stores the new reading: Rossi goes from 2 to 3 readings, the newest dated kToday
    // with INR 2.6.
    EXPECT_EQ(readings(f, kRossi), 3);
    EXPECT_EQ(value(f, QStringLiteral("SELECT data FROM rilievi WHERE id = ? ORDER BY codice DESC"), kRossi).toDate(),
              kToday);
    EXPECT_FLOAT_EQ(value(f, QStringLiteral("SELECT valore FROM rilievi WHERE id = ? ORDER BY codice DESC"), kRossi)
                        .toFloat(),
                    2.6f);
    // The notes stay the notes; the report is kept with the reading, its page as the
    // patient's last one.
    EXPECT_EQ(value(f, QStringLiteral("SELECT commenti FROM clienti WHERE id = ?"), kRossi).toString(),
              QStringLiteral("{\\rtf1\\ansi controllare la funzione renale\\par}"));
    EXPECT_TRUE(value(f, QStringLiteral("SELECT referto FROM rilievi WHERE id = ? ORDER BY codice DESC"), kRossi)
                    .toString()
                    .startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(value(f, QStringLiteral("SELECT referto FROM clienti WHERE id = ?"), kRossi).toString(),
              f.window->report().pageText());
    // The coverage now runs from 5 January to today.
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_1"))->text(), QStringLiteral("56"));
    // The save logs its coverage call exactly once.
    EXPECT_EQ(f.logLines(QStringLiteral(">[start:salva_rilievo]salvataggio eseguito - chiama funzione copertura")), 1);

    // A second copy: printed again, stored no more.
    printTo(f, pdf("copia.pdf"));
    EXPECT_TRUE(pdfText(pdf("copia.pdf")).contains(QStringLiteral("| calendario")));
    // A second print leaves the count at 3: the report is stored only once.
    EXPECT_EQ(readings(f, kRossi), 3);

    // After printing, "Nuovo Calcolo" asks nothing (an unscripted question would fail).
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    // The report was already stored, so the reset goes through without the unsaved-report
    // question.
    EXPECT_FALSE(f.session->pazienteCaricato);
    EXPECT_FALSE(f.prompter.texts().contains(kQuestion));
}

TEST_F(ReportWindowTest, PrintingWithNothingComposedStoresNothing)
{
    // An empty box: nothing to print, nothing stored.
    ASSERT_TRUE(f.window->loadPatient(kVerdi));
    f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
    // The warning comes as a message titled Attenzione, and nothing is stored for Verdi.
    ASSERT_FALSE(f.prompter.messages().isEmpty());
    EXPECT_EQ(f.prompter.messages().last().text, QStringLiteral("nulla da stampare"));
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Attenzione"));
    EXPECT_EQ(readings(f, kVerdi), 1);

    // The patient's notes on screen may be printed, but they are no report to store.
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    // Loading Rossi shows his notes in the box, so there is text to print but no composed report.
    ASSERT_FALSE(reportBox(f)->toPlainText().isEmpty());
    // No declines the printer question; the reading count must stay at 2.
    f.prompter.answer(PromptAnswer::No);
    f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
    EXPECT_EQ(readings(f, kRossi), 2);
}

TEST_F(ReportWindowTest, NuovoCalcoloAsksAboutAnUnprintedReport)
{
    // Each case pairs an answer with the expected reading count and whether the window resets.
    struct Case {
        PromptAnswer answer;
        int stored;
        bool reset;
    };
    for (const Case &c : {Case{PromptAnswer::Yes, 3, true}, Case{PromptAnswer::No, 2, true},
                          Case{PromptAnswer::Cancel, 2, false}}) {
        SCOPED_TRACE(int(c.answer));
        // Each case starts from the patient's two readings.
        QSqlQuery(f.session->archive()->db())
            .exec(QStringLiteral("DELETE FROM rilievi WHERE data = '2026-03-02'"));
        // Readings dated 2026-03-02 are the ones a Yes stores, so the delete above undoes the
        // previous case before calculating again.
        calculate(f, kRossi, QStringLiteral("2,6"));
        f.prompter.answer(c.answer);
        f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
        EXPECT_EQ(f.prompter.messages().last().text, kQuestion);
        // The title has two spaces before the dash.
        EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Velk  - Attenzione"));
        EXPECT_EQ(readings(f, kRossi), c.stored);
        // Yes and No clear the patient and the box; Cancel keeps both.
        EXPECT_EQ(f.session->pazienteCaricato, !c.reset);
        EXPECT_EQ(reportBox(f)->toPlainText().isEmpty(), c.reset);
    }
}

TEST_F(ReportWindowTest, CancelKeepsTheReportWhenAnotherPatientIsLoaded)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    auto *search = f.child<QLineEdit>(QStringLiteral("Text4"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("verdi"));
    f.prompter.answer(PromptAnswer::Cancel);
    // Return in the search box with "verdi" typed asks to load Verdi, which meets the unprinted
    // report first.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(f.prompter.messages().last().text, kQuestion);
    // Cancel leaves Rossi loaded with his report still composed.
    EXPECT_EQ(f.session->patient.currentId, kRossi);
    EXPECT_TRUE(f.window->report().composed());

    f.prompter.answer(PromptAnswer::No);
    // The search text is still "verdi", so a second Return answered No loads Verdi and stores
    // nothing for Rossi.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(f.session->patient.currentId, kVerdi);
    EXPECT_EQ(readings(f, kRossi), 2);
}

TEST_F(ReportWindowTest, CancelKeepsTheWindowOpenWithItsReport)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    f.prompter.answer(PromptAnswer::Cancel);
    // close() returns false on Cancel; the window stays up and the end-of-program log line is
    // absent.
    EXPECT_FALSE(f.window->close());
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_TRUE(f.window->report().composed());
    EXPECT_EQ(f.logLines(QStringLiteral("programma terminato")), 0);

    f.prompter.answer(PromptAnswer::Yes);
    // With Yes, closing stores the report before the window goes.
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(readings(f, kRossi), 3);
}

TEST_F(ReportWindowTest, VitaminKLevelAndAcenocoumarolMarkTheStoredReading)
{
    struct Case {
        QString id;
        QString inr;
        QString dose;
        bool marked;
    };
    // Verdi at 4,9 and at 5 brackets the point where res_log_1 turns true; Nuovo, set up with
    // acenocoumarol, is marked at 2,2.
    const Case cases[] = {{kVerdi, QStringLiteral("4,9"), {}, false},
                          {kVerdi, QStringLiteral("5"), {}, true},
                          {kNuovo, QStringLiteral("2,2"), QStringLiteral("14"), true}};
    // Every question is answered Yes, including the one nuovo_calcolo raises, so each case stores
    // its reading.
    f.prompter.setDefaultAnswer(PromptAnswer::Yes);
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.inr));
        calculate(f, c.id, c.inr, c.dose);
        f.window->action(QStringLiteral("nuovo_calcolo"))->trigger(); // Yes: store
        // The mark is read from res_log_1 of the newest reading.
        EXPECT_EQ(value(f, QStringLiteral("SELECT res_log_1 FROM rilievi WHERE id = ? ORDER BY codice DESC"), c.id)
                      .toBool(),
                  c.marked);
    }
}

TEST_F(ReportWindowTest, SavingTakesAnInactivePatientBackIntoCare)
{
    // Nuovo starts with status false.
    ASSERT_FALSE(value(f, QStringLiteral("SELECT status FROM clienti WHERE id = ?"), kNuovo).toBool());
    calculate(f, kNuovo, QStringLiteral("2,2"), QStringLiteral("14"));
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    // Storing his reading sets status true.
    EXPECT_TRUE(value(f, QStringLiteral("SELECT status FROM clienti WHERE id = ?"), kNuovo).toBool());
    f.window->activate();
    auto *search = f.child<QLineEdit>(QStringLiteral("Text4"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("nuovo"));
    // After activate re-reads the list, searching "nuovo" finds his row.
    EXPECT_EQ(f.window->findChild<QTableView *>(QStringLiteral("g1"))->model()->rowCount(), 1);
}

TEST_F(ReportWindowTest, FirstReadingLeavesTheCoverageAloneTheSecondRecomputesIt)
{
    // No readings when loaded: the save does not compute the coverage.
    calculate(f, kNuovo, QStringLiteral("2,2"), QStringLiteral("14"));
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    // His first reading is stored without any coverage computation.
    EXPECT_EQ(readings(f, kNuovo), 1);
    EXPECT_EQ(f.logLines(QStringLiteral("chiama funzione copertura")), 0);

    // One reading when loaded (no coverage of a single day): the save computes it over
    // both readings, 2 February to today.
    calculate(f, kVerdi, QStringLiteral("2,6"));
    // A single reading gives no coverage yet, so the label is empty.
    EXPECT_TRUE(f.child<QLabel>(QStringLiteral("Label3_1"))->text().isEmpty());
    f.prompter.answer(PromptAnswer::Yes);
    // richiedi_salvataggio raises the save question directly; the queued Yes stores the reading.
    f.window->report().richiedi_salvataggio();
    EXPECT_EQ(f.logLines(QStringLiteral("chiama funzione copertura")), 1);
    // 2 February to 2 March is 28 days, and 2.5 and 2.6 both fall in the 2-3 range, hence 100,0.
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_1"))->text(), QStringLiteral("28"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label5"))->text(), QStringLiteral("100,0"));
    EXPECT_TRUE(f.session->patient.coverage);
}

TEST_F(ReportWindowTest, CoverageBarTellsTheTimeInRange)
{
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    // 2.9 on 5 January, 2.3 on 2 February, range 2-3: every day in range.
    EXPECT_EQ(f.child(QStringLiteral("Shape2"))->toolTip(),
              QStringLiteral("copertura terapeutica\ntempo nel range terapeutico (interpolazione lineare di "
                             "Rosendaal): 100,0 % (28 giorni su 28)"));
    // azzera_modulo clears the form, and the tooltip falls back to its bare title.
    f.window->azzera_modulo();
    EXPECT_EQ(f.child(QStringLiteral("Shape2"))->toolTip(), QStringLiteral("copertura terapeutica"));
}

TEST_F(ReportWindowTest, StartDateOfTheReport)
{
    auto *change = f.child<QToolButton>(QStringLiteral("Picture1_11"));
    struct Case {
        QVariant chosen;
        std::optional<PromptAnswer> confirm;
        QDate expected;
        bool refused;
    };
    // Five days back is refused and today kept; four days back is taken on Yes and dropped on No;
    // three days ahead is taken; a null reply, as from a cancelled calendar, changes nothing.
    const Case cases[] = {
        {kToday.addDays(-5), PromptAnswer::Yes, kToday, true},  // too far back
        {kToday.addDays(-4), PromptAnswer::Yes, kToday.addDays(-4), false},
        {kToday.addDays(-4), PromptAnswer::No, kToday, false},  // No keeps today
        {kToday.addDays(3), PromptAnswer::Yes, kToday.addDays(3), false},
        {QVariant(), std::nullopt, kToday, false},               // the calendar cancelled
    };
    const QString refusal =
        QStringLiteral("la data di partenza del referto non può precedere quella odierna di oltre 5 giorni...");
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.chosen.toDate().toString(Qt::ISODate)));
        // Each case starts from today, so the expected dates are measured from kToday.
        f.session->calc.start_date = kToday;
        // Messages recorded before the click are skipped, so only this case's are searched.
        const qsizetype before = f.prompter.messages().size();
        // The calendar's answer is queued first, then the confirmation when the case has one.
        f.prompter.reply(c.chosen);
        if (c.confirm)
            f.prompter.answer(*c.confirm);
        change->click();
        EXPECT_EQ(f.session->calc.start_date, c.expected);
        EXPECT_EQ(f.prompter.texts().mid(before).contains(refusal), c.refused);
        if (c.confirm) {
            // The confirmation is the second message this click records, naming the chosen date in
            // Italian long format.
            EXPECT_EQ(f.prompter.messages().at(before + 1).text,
                      QLocale(kItalian).toString(c.chosen.toDate(), QLocale::LongFormat)
                          .prepend(QStringLiteral("il referto partirà da ")));
        }
    }

    // The reading takes the report's start date.
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    // Four days back from 2 March 2026 is Thursday 26 February, which the composed text must show.
    f.prompter.reply(kToday.addDays(-4)).answer(PromptAnswer::Yes);
    change->click();
    // After the change, focus goes to the new-INR box Text1_2.
    EXPECT_TRUE(f.child(QStringLiteral("Text1_2"))->hasFocus());
    type(f, "Text1_2", QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    EXPECT_TRUE(reportBox(f)->toPlainText().contains(QStringLiteral("giovedì 26 febbraio[ ]")))
        << qPrintable(reportBox(f)->toPlainText());
    f.prompter.answer(PromptAnswer::Yes);
    f.window->report().richiedi_salvataggio();
    // The stored reading takes the start date, not kToday.
    EXPECT_EQ(value(f, QStringLiteral("SELECT data FROM rilievi WHERE id = ? ORDER BY codice DESC"), kRossi).toDate(),
              kToday.addDays(-4));
}

TEST_F(ReportWindowTest, ToolbarAndPopUpMenuWorkOnTheReport)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    QTextEdit *box = reportBox(f);
    box->selectAll();
    f.child<QToolButton>(QStringLiteral("Command4_1"))->click(); // riduci: 11 -> 10
    EXPECT_EQ(box->document()->findBlockByNumber(2).begin().fragment().charFormat().fontPointSize(), 10);
    f.child<QToolButton>(QStringLiteral("Command4_0"))->click(); // ingrandisci: 10 -> 11
    EXPECT_EQ(box->document()->findBlockByNumber(2).begin().fragment().charFormat().fontPointSize(), 11);
    f.child<QToolButton>(QStringLiteral("Command4_11"))->click(); // rimuovi formattazione
    EXPECT_EQ(boldRuns(box), QString());
    // Removing formatting sets the size to 9, not back to 11.
    EXPECT_EQ(box->document()->findBlockByNumber(2).begin().fragment().charFormat().fontPointSize(), 9);

    QMenu *menu = f.window->report().formatMenu();
    // A mouse context-menu event sent to the viewport opens the report's format menu while a
    // report is composed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box->viewport(), &event);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // Each entry is looked up by object name among the menu's children.
    for (const char *entry : {"txt_stampa", "txt_selectall", "txt_copia", "txt_incolla", "txt_taglia", "tx_left",
                              "tx_center", "tx_right", "txt_bold", "txt_italic", "txt_big", "txt_little",
                              "txt_black", "txt_red", "txt_blue", "txt_magenta", "txt_orange"})
        EXPECT_TRUE(menu->findChild<QAction *>(QString::fromLatin1(entry))) << entry;

    // An empty box has no menu.
    f.window->azzera_modulo();
    // The same event on the emptied box opens nothing.
    QCoreApplication::sendEvent(box->viewport(), &event);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ReportWindowTest, HintLineOverTheReport)
{
    // Sends an Enter event to the named control and returns the hint line it writes into Label1_7.
    auto hint = [this](const char *control) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(f.child(QString::fromLatin1(control)), &enter);
        return f.child<QLabel>(QStringLiteral("Label1_7"))->text();
    };
    EXPECT_EQ(hint("RichTextBox1"),
              QStringLiteral("Casella dove verrà presentato il referto dopo il calcolo. Attualmente vuota"));
    calculate(f, kRossi, QStringLiteral("2,6"));
    // Once a report is composed the box's hint changes; the print button's hint differs from its
    // shorter tooltip.
    EXPECT_EQ(hint("RichTextBox1"), QStringLiteral("Casella per elaborazione referto. Tasto destro per opzioni"));
    EXPECT_EQ(hint("Command4_10"), QStringLiteral("stampa il contenuto della finestra di editing"));
    EXPECT_EQ(hint("Command4_1"), QStringLiteral("riduci le dimensioni del testo selezionato"));
    EXPECT_EQ(f.child(QStringLiteral("Command4_10"))->toolTip(), QStringLiteral("stampa il testo"));
}

TEST_F(ReportWindowTest, PatientListPrintsFortyEightLinesAPage)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext missing";
    {
        // The archive is opened in its own block, so its connection closes before the window
        // re-reads the list.
        auto archive = ArchiveDb::open(Paths::archiveFile(f.folder.path()));
        // Adds P00 to P45, surnamed PAZIENTE00 to PAZIENTE45, making 49 patients with the three
        // from patients.
        for (int i = 0; i < 46; ++i)
            ASSERT_TRUE(addPatient(*archive, {.id = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                              .cognome = QStringLiteral("PAZIENTE%1").arg(i, 2, 10, QLatin1Char('0')),
                                              .nome = QStringLiteral("PROVA")}));
    }
    f.window->activate(); // 49 patients: 48 active listed
    // Yes to the printer question, then the PDF path.
    f.prompter.answer(PromptAnswer::Yes).reply(pdf("elenco.pdf"));
    f.window->action(QStringLiteral("stampa_elenco"))->trigger();
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral("Stampare elenco pazienti su File PDF?")));
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf("elenco.pdf")});
    p.waitForFinished(30000);
    // pdfinfo must report two pages: 49 lines at 48 a page.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    const QString text = pdfText(pdf("elenco.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Pazienti in Terapia Anticoagulante Orale")));
    EXPECT_TRUE(text.contains(QStringLiteral("pagina: 2"))) << qPrintable(text);
    // The inactive patient is listed too, marked "I".
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bI\\s+NUOVO PAZIENTE")))) << qPrintable(text);
    // Page 2 holds the 49th line only: the last by surname.
    const QString second = text.mid(text.indexOf(QStringLiteral("pagina: 2")));
    // Verdi sorts last by surname, so he alone goes to page 2.
    EXPECT_TRUE(second.contains(QStringLiteral("VERDI GIUSEPPE")));
    EXPECT_FALSE(second.contains(QStringLiteral("ROSSI MARIO")));
}

// ---------------------------------------------------------------------------------------
// The report page

namespace {

PageView *pageView(WindowFixture &f)
{
    return f.child<PageView>(QStringLiteral("WebBrowser1"));
}

// Waits for the page to load, runs the script, and spins a local event loop until the callback
// delivers the value or 10 s pass; on timeout the result stays a null QVariant.
QVariant runScript(PageView *view, const QString &script)
{
    EXPECT_TRUE(view->waitUntilLoaded());
    QEventLoop loop;
    QVariant result;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

/// A configuration switch of the data folder's service database, set before the window
/// opens (the window reads them at start-up).
void setRecord(WindowFixture &f, int record, bool on)
{
    // Sets the "switch" column of the messaggi row numbered record; ASSERT_TRUE fails the test if
    // the update cannot run.
    auto service = ServiceDb::open(Paths::serviceFile(f.folder.path()));
    ASSERT_TRUE(service);
    QSqlQuery q(service->db());
    q.prepare(QStringLiteral("UPDATE messaggi SET \"switch\" = ? WHERE numero = ?"));
    q.addBindValue(on);
    q.addBindValue(record);
    ASSERT_TRUE(q.exec());
}

QPushButton *button(WindowFixture &f, const char *name)
{
    return f.child<QPushButton>(QString::fromLatin1(name));
}

} // namespace

TEST_F(ReportWindowTest, CalculationShowsThePageWithTabletsAndChart)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    PageView *view = pageView(f);
    ASSERT_TRUE(view->isVisible());
    // After a calculation the page view replaces the text box, and the preview button and the
    // anteprima action become available.
    EXPECT_FALSE(reportBox(f)->isVisible());
    EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("Command5"))->isVisible());
    EXPECT_TRUE(f.window->action(QStringLiteral("anteprima"))->isEnabled());

    const QString page = f.window->report().pageText();
    // The view holds exactly the page text the report composed.
    EXPECT_EQ(view->pageText(), page);
    EXPECT_TRUE(page.contains(QStringLiteral("Sig. ROSSI MARIO")));
    EXPECT_TRUE(page.contains(QStringLiteral("prossimo controllo: ") +
                              formatta_data(f.session->calc.next_control, QStringLiteral("S"))));
    // The chart's series: the two stored values, oldest first, then the new one.
    EXPECT_TRUE(page.contains(QStringLiteral("(2.9,2.3,2.6)"))) << qPrintable(page);
    // One row a day, each with its tablets; the chart drew its band and three points.
    const int days = f.session->calc.calendar_days;
    // One image per calendar day, and each must have loaded with a non-zero width.
    EXPECT_EQ(runScript(view, QStringLiteral("document.querySelectorAll('img').length")).toInt(), days);
    EXPECT_EQ(runScript(view, QStringLiteral("Array.from(document.querySelectorAll('img')).filter(i => "
                                             "i.complete && i.naturalWidth > 0).length"))
                  .toInt(),
              days)
        << "every tablet picture is found";
    // Chart points are 3 × 3 px divs inside #myCanvas: two stored values plus the new one.
    EXPECT_EQ(runScript(view, QStringLiteral("Array.from(document.querySelectorAll('#myCanvas div')).filter(d => "
                                             "d.style.width == '3px' && d.style.height == '3px').length"))
                  .toInt(),
              3);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("Testo non editabile. Per modificare l'aspetto: F2 F8"));
}

TEST_F(ReportWindowTest, ViewsChangePlacesAndANoteGoesUnderThePage)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    PageView *view = pageView(f);
    QAction *preview = f.window->action(QStringLiteral("anteprima"));
    // Command3 puts the text view in front, which hides Command5 and disables anteprima;
    // cambia_layout brings the page back.
    button(f, "Command3")->click();
    EXPECT_TRUE(reportBox(f)->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(button(f, "Command5")->isVisible());
    f.window->action(QStringLiteral("cambia_layout"))->trigger();
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(reportBox(f)->isVisible());
    EXPECT_TRUE(preview->isEnabled());

    // Sizes other than 1 to 5, an empty text or a cancelled box add nothing.
    const QString page = f.window->report().pageText();
    struct Case {
        QVariant text;
        QVariant size;
    };
    // Empty text, cancelled text, sizes 0, 6 and "tre", and a cancelled size; the size is asked
    // for only when text was given.
    for (const Case &c : {Case{QString(), {}}, Case{QVariant(), {}}, Case{QStringLiteral("nota"), QStringLiteral("0")},
                          Case{QStringLiteral("nota"), QStringLiteral("6")},
                          Case{QStringLiteral("nota"), QStringLiteral("tre")}, Case{QStringLiteral("nota"), QVariant()}}) {
        // Each reply answers one input box in order: the note text, then its size.
        f.prompter.reply(c.text);
        if (!c.text.toString().isEmpty())
            f.prompter.reply(c.size);
        f.child<QToolButton>(QStringLiteral("Command4_2"))->click();
        EXPECT_EQ(f.window->report().pageText(), page) << qPrintable(c.size.toString());
    }
    // Size 3: a centred level-3 heading; the doctor's words stay words.
    f.prompter.reply(QStringLiteral("Portare il <b>libretto</b> & la tessera")).reply(QStringLiteral("3"));
    f.child<QToolButton>(QStringLiteral("Command4_2"))->click();
    // The note is appended HTML-escaped inside a centred h3, so the rendered heading reads the
    // words as typed.
    EXPECT_EQ(f.window->report().pageText(),
              page + QStringLiteral("<p align=center><h3>Portare il &lt;b&gt;libretto&lt;/b&gt; &amp; la tessera</h3></p>"));
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Scelta carattere per nota aggiuntiva"));
    EXPECT_EQ(runScript(view, QStringLiteral("document.querySelector('h3').textContent")).toString(),
              QStringLiteral("Portare il <b>libretto</b> & la tessera"));
    // The note is on the page only, and the page is shown again after a switch.
    EXPECT_FALSE(reportBox(f)->toPlainText().contains(QStringLiteral("libretto")));
    // Switching away and back reloads the page with the note once, not twice.
    button(f, "Command3")->click();
    button(f, "Command3")->click();
    EXPECT_EQ(runScript(view, QStringLiteral("document.querySelectorAll('h3').length")).toInt(), 1);

    // A new calculation drops the note and starts from the text view.
    calculate(f, kRossi, QStringLiteral("2,6"));
    // A new calculation drops the note from the page text.
    EXPECT_FALSE(f.window->report().pageText().contains(QStringLiteral("libretto")));
}

TEST_F(ReportWindowTest, ThePagePrintsToPdfAndIsStoredWithThePatient)
{
    if (!havePdfTools())
        GTEST_SKIP() << "pdftotext missing";
    calculate(f, kRossi, QStringLiteral("2,6"));
    // A size-4 note is added first, so the PDF must carry it.
    f.prompter.reply(QStringLiteral("nota in calce")).reply(QStringLiteral("4"));
    f.child<QToolButton>(QStringLiteral("Command4_2"))->click();
    printTo(f, pdf("pagina.pdf"));
    const QString text = pdfText(pdf("pagina.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Sig. ROSSI MARIO"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("prossimo controllo: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("nota in calce")));
    EXPECT_FALSE(text.contains(QStringLiteral("| calendario"))) << "the page, not the text";
    // Stored: the page as the patient's last report, the text with the reading.
    EXPECT_EQ(readings(f, kRossi), 3);
    // The patient row stores the page text; the new reading stores the RTF text.
    EXPECT_EQ(value(f, QStringLiteral("SELECT referto FROM clienti WHERE id = ?"), kRossi).toString(),
              f.window->report().pageText());
    EXPECT_TRUE(value(f, QStringLiteral("SELECT referto FROM rilievi WHERE id = ? ORDER BY codice DESC"), kRossi)
                    .toString()
                    .startsWith(QStringLiteral("{\\rtf1")));

    // The text view in front prints the text.
    button(f, "Command3")->click();
    // With the text view in front, printing gives the text rather than the page.
    printTo(f, pdf("testo.pdf"));
    EXPECT_TRUE(pdfText(pdf("testo.pdf")).contains(QStringLiteral("| calendario")));
}

TEST_F(ReportWindowTest, PreviewShowsThePage)
{
    calculate(f, kRossi, QStringLiteral("2,6"));
    // Stays -1 until the watcher sees the preview.
    int pages = -1;
    QTimer watch;
    // Polls every 50 ms; the preview dialog is modal, so the click below returns only once the
    // watcher rejects it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The preview dialog is up once its pages are laid out.
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
            pages = widget->pageCount();
        watch.stop();
        dialog->reject();
    });
    watch.start(50);
    button(f, "Command5")->click();
    EXPECT_GE(pages, 1);

    // With the text view in front there is no preview.
    button(f, "Command3")->click();
    // With the text view in front, anteprima is disabled.
    EXPECT_FALSE(f.window->action(QStringLiteral("anteprima"))->isEnabled());
}

TEST(ReportInWindow, WithoutThePageByDefaultTheTextStaysInFront)
{
    LocaleScope locale(kItalian);
    WindowFixture f;
    f.fill(patients);
    // Switch 65 of messaggi is turned off before the window opens; with it off, the text box stays
    // in front after a calculation.
    setRecord(f, 65, false);
    ASSERT_TRUE(f.open());
    // The first activation shows the empty page view.
    EXPECT_TRUE(pageView(f)->isVisible());
    calculate(f, kRossi, QStringLiteral("2,6"));
    EXPECT_TRUE(reportBox(f)->isVisible());
    EXPECT_FALSE(pageView(f)->isVisible());
    // The page view holds no page until asked for.
    EXPECT_TRUE(pageView(f)->pageText().isEmpty());
    // The page is there for the asking.
    button(f, "Command3")->click();
    // Command3 brings the page forward, filled with the report's page text.
    EXPECT_TRUE(pageView(f)->isVisible());
    EXPECT_EQ(pageView(f)->pageText(), f.window->report().pageText());
    EXPECT_FALSE(f.window->report().pageText().isEmpty());
}
