#include "ArchiveFixture.h"
#include "Clock.h"
#include "CuePlayer.h"
#include "DiagnosticLog.h"
#include "PgTestServer.h"
#include "Readings.h"
#include "ReadingsGraphView.h"
#include "RilieviReportViewer.h"
#include "RilieviWindow.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RilieviCues : CuePlayer {
    QList<int> played;
    void play(int cue) override { played << cue; }
};

const QString kPatient = QStringLiteral("RSSMRA50H15F205Z");
const QDate kToday(2026, 3, 16);

struct RilieviFixture : ::testing::Test {
    std::unique_ptr<ArchiveDb> archive;
    ScriptedPrompter prompter;
    RilieviCues cues;
    FixedClock clock{kToday};
    std::unique_ptr<RilieviWindow> window;

    void SetUp() override
    {
        archive = ArchiveDb::create(QStringLiteral(":memory:"));
        ASSERT_TRUE(archive);
        addPatientRow();
    }
    void addPatientRow()
    {
        TestPatient p{kPatient, QStringLiteral("ROSSI"), QStringLiteral("MARIO")};
        ASSERT_TRUE(addPatient(*archive, p));
        ASSERT_TRUE(archive->database().exec(QStringLiteral("UPDATE clienti SET diagnosi = ? WHERE id = ?"),
                                             {QStringLiteral("Fibrillazione atriale"), kPatient}));
    }
    void reading(const QDate &date, double inr, double before = 30, double after = 30)
    {
        ASSERT_TRUE(addReading(*archive, kPatient, date, inr, after, before));
    }
    void open()
    {
        window = std::make_unique<RilieviWindow>(*archive, kPatient, prompter, cues, clock);
        window->setDecimalSeparator(QLatin1Char(','));
        window->show();
    }

    QTableWidget *grid() { return window->findChild<QTableWidget *>(QStringLiteral("Grid1")); }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }
    QString label(int i) { return window->findChild<QLabel *>(QStringLiteral("Label1_%1").arg(i))->text(); }
    QLineEdit *box(int i) { return window->findChild<QLineEdit *>(QStringLiteral("Text4_%1").arg(i)); }
    QPushButton *command(int i)
    {
        return window->findChild<QPushButton *>(QStringLiteral("Command3_%1").arg(i));
    }
    QListWidget *list(const char *name)
    {
        return window->findChild<QListWidget *>(QString::fromLatin1(name));
    }
    ReadingsGraphView *graph() { return window->findChild<ReadingsGraphView *>(QStringLiteral("Picture1")); }
    QList<Reading> stored() { return Readings::forPatient(archive->db(), kPatient); }
    void type(int i, const QString &text) { box(i)->setText(text); }
};

} // namespace

TEST_F(RilieviFixture, OpensWithTheListTheGraphAndTheFigures)
{
    // Two readings ten days apart, both inside the range 2 - 3.
    reading(QDate(2026, 3, 2), 2.5, 30, 32.5);
    reading(QDate(2026, 3, 12), 2.5, 32.5, 32.5);
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velk 11.1 -  Gestione Rilievi - paziente ROSSI MARIO"));
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(grid()->horizontalHeaderItem(1)->text(), QStringLiteral("data"));
    EXPECT_TRUE(grid()->isColumnHidden(5));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("12-03-2026 00:00"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("30"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("32,5"));
    EXPECT_EQ(list("List1")->item(0)->text(), QStringLiteral("02/03/2026")); // oldest first

    EXPECT_EQ(label(0), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(label(1), QStringLiteral("Fibrillazione atriale"));
    EXPECT_EQ(label(2), QStringLiteral("range richiesto: 2 - 3 target: 2,5"));
    EXPECT_EQ(label(4), QStringLiteral("75 anni"));
    EXPECT_EQ(label(3), QStringLiteral("copertura  : 100, %"));
    EXPECT_EQ(label(8), QStringLiteral("> inr max : 0 % "));
    EXPECT_EQ(label(9), QStringLiteral("in range: 100, % "));
    // ten days between two readings
    EXPECT_EQ(label(5), QStringLiteral("rilievi: 2 periodo: 10 intervallo tra rilievi: 10,"));
    EXPECT_EQ(label(10), QStringLiteral("TTR Rosendaal: 100, %"));
    EXPECT_EQ(label(6), QStringLiteral("media INR  : 2,5 STDdev: 0,"));
    EXPECT_EQ(label(7), QStringLiteral("media dose : 31,25 STDdev: 1,77"));
    EXPECT_EQ(graph()->graph().tenths(), (QList<int>{25, 25}));
    EXPECT_FALSE(command(0)->isEnabled()); // UPDATE waits for a chosen row
}

TEST_F(RilieviFixture, AReadingWithoutAnInrIsListedEmptyAndCountsInNoFigure)
{
    reading(QDate(2026, 3, 2), 2.5, 30, 32.5);
    reading(QDate(2026, 3, 12), 2.5, 32.5, 32.5);
    // Brought by an import or a partner archive, dated after the others.
    ASSERT_TRUE(archive->database().exec(QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_pre, dose_new) "
                                                        "VALUES (?, '2026-03-14', NULL, 40, 40)"),
                                         {kPatient}));
    open();
    ASSERT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("14-03-2026 00:00"));
    EXPECT_EQ(cell(0, 2), QString());
    EXPECT_EQ(cell(0, 3), QStringLiteral("40"));
    // The figures and the graph are those of the two readings with an INR.
    EXPECT_EQ(label(3), QStringLiteral("copertura  : 100, %"));
    EXPECT_EQ(label(5), QStringLiteral("rilievi: 2 periodo: 10 intervallo tra rilievi: 10,"));
    EXPECT_EQ(label(6), QStringLiteral("media INR  : 2,5 STDdev: 0,"));
    EXPECT_EQ(label(7), QStringLiteral("media dose : 31,25 STDdev: 1,77"));
    EXPECT_EQ(graph()->graph().tenths(), (QList<int>{25, 25}));
    EXPECT_EQ(list("List5")->count(), 2);
    // Chosen for correction, its INR box is empty for the doctor to fill.
    grid()->setCurrentCell(0, 1);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(box(0)->text(), QStringLiteral("14/03/2026"));
    EXPECT_EQ(box(1)->text(), QString());
    EXPECT_EQ(box(2)->text(), QStringLiteral("40"));
}

TEST_F(RilieviFixture, ASingleReadingHasNoCoverageAndNoDeviation)
{
    reading(QDate(2026, 3, 2), 1.8, 35, 37.5);
    open();
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(label(3), QStringLiteral("copertura terap. : n.d."));
    EXPECT_EQ(label(5), QStringLiteral("intervallo: n.d."));
    EXPECT_EQ(label(8), QString());
    EXPECT_EQ(label(6), QStringLiteral("media INR  : 1,8 STDdev: "));
    EXPECT_EQ(label(7), QStringLiteral("media dose : 35, STDdev: "));
    EXPECT_EQ(graph()->graph().tenths(), QList<int>{18});
}

TEST_F(RilieviFixture, TimeAboveTheRangeIsNotInRange)
{
    reading(QDate(2026, 3, 2), 3.5);
    reading(QDate(2026, 3, 12), 3.5);
    open();
    EXPECT_EQ(label(3), QStringLiteral("copertura  : 100, %"));
    EXPECT_EQ(label(8), QStringLiteral("> inr max : 100, % "));
    EXPECT_EQ(label(9), QStringLiteral("in range: 0 % "));
    EXPECT_EQ(label(10), QStringLiteral("TTR Rosendaal: 0 %"));
}

TEST_F(RilieviFixture, ListShowsTheLatest99ButTheGraphAndFiguresUseThemAll)
{
    archive->db().transaction();
    for (int i = 0; i < 120; ++i)
        reading(QDate(2023, 1, 2).addDays(7 * i), i % 2 ? 2.2 : 2.8);
    archive->db().commit();
    open();
    EXPECT_EQ(grid()->rowCount(), 99);
    EXPECT_EQ(cell(0, 1), QDate(2023, 1, 2).addDays(7 * 119).toString(QStringLiteral("dd-MM-yyyy 00:00")));
    EXPECT_EQ(cell(98, 0), QStringLiteral("99"));
    EXPECT_EQ(list("List5")->count(), 120);
    EXPECT_EQ(list("List1")->count(), 120);
    EXPECT_EQ(graph()->graph().tenths().size(), 120);
    EXPECT_TRUE(label(5).startsWith(QStringLiteral("rilievi: 120 periodo: 833 "))) << qPrintable(label(5));
    EXPECT_EQ(label(6), QStringLiteral("media INR  : 2,5 STDdev: 0,3"));
}

TEST_F(RilieviFixture, ARowChosenIsCorrectedAndTheGraphFollows)
{
    reading(QDate(2026, 2, 2), 2.1, 30, 30);
    reading(QDate(2026, 3, 2), 3.4, 30, 27.5);
    open();
    grid()->setCurrentCell(1, 1);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(cues.played.last(), 1);
    EXPECT_EQ(box(0)->text(), QStringLiteral("02/02/2026"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("2,1"));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Label7"))->text(), QStringLiteral("riga n. 2"));
    ASSERT_TRUE(command(0)->isEnabled());

    type(0, QStringLiteral("03/02/2026"));
    type(1, QStringLiteral("2,6"));
    command(0)->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("la tabella dei rilievi è stata aggiornata"));
    const QList<Reading> after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].data, QDate(2026, 2, 3));
    EXPECT_DOUBLE_EQ(after[1].valore.value_or(-1), 2.6);
    EXPECT_EQ(cell(1, 2), QStringLiteral("2,6"));
    EXPECT_EQ(graph()->graph().tenths(), (QList<int>{26, 34}));
    EXPECT_TRUE(window->readingsChanged());
}

TEST_F(RilieviFixture, RefusedBoxesWriteNothingAndTakeTheDoctorBack)
{
    reading(QDate(2026, 3, 2), 2.5);
    open();
    const struct {
        const char *inr;
        const char *before;
        const char *after;
        int focus;
        const char *message;
    } cases[] = {
        {"0,4", "30", "30", 1, "Uhm, valore INR -> 0,4 non accettabile..."},
        {"10,5", "30", "30", 1, "Uhm, valore INR -> 10,5 non accettabile..."},
        {"2,5", "30", "181", 3, "dose proposta -> 181 non accettabile..."},
        {"2,5", "190", "30", 2, "dose proposta -> 190 non accettabile..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        type(0, QStringLiteral("16/03/2026"));
        type(1, QString::fromUtf8(c.inr));
        type(2, QString::fromUtf8(c.before));
        type(3, QString::fromUtf8(c.after));
        command(3)->click(); // INSERT
        EXPECT_EQ(prompter.texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(window->focusWidget(), box(c.focus));
        EXPECT_EQ(stored().size(), 1);
    }
    type(0, QStringLiteral("16/13/2026"));
    command(3)->click();
    EXPECT_TRUE(
        prompter.texts().last().startsWith(QStringLiteral("data proposta non valida. La procedura è:\r\n")));
    EXPECT_EQ(window->focusWidget(), box(0));

    // the ends are accepted
    type(0, QStringLiteral("16/03/2026"));
    type(1, QStringLiteral("10"));
    type(2, QStringLiteral("0"));
    type(3, QStringLiteral("180"));
    command(3)->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Il nuovo rilievo è stato inserito"));
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(0, 2), QStringLiteral("10"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("180"));

    // UPDATE with no row chosen does nothing
    EXPECT_FALSE(command(0)->isEnabled());
    const qsizetype shown = prompter.messages().size();
    window->updateReading();
    EXPECT_EQ(prompter.messages().size(), shown);
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(RilieviFixture, DeletingAsksAndTheLastDeletionEmptiesTheWindow)
{
    reading(QDate(2026, 2, 2), 2.1);
    reading(QDate(2026, 3, 2), 2.4);
    open();
    window->editRow(0);
    grid()->setCurrentCell(0, 1);
    prompter.answer(PromptAnswer::No);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral("cancellare il rilievo n. 1 del 02-03-2026 00:00?"));
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Modifica non reversibile su archivio"));
    EXPECT_EQ(stored().size(), 2);

    prompter.answer(PromptAnswer::Yes);
    command(1)->click();
    EXPECT_EQ(stored().size(), 1);
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("02-02-2026 00:00"));
    // the reading being edited is gone: UPDATE has nothing to save into
    EXPECT_FALSE(command(0)->isEnabled());
    EXPECT_EQ(window->editedCodice(), 0);

    prompter.answer(PromptAnswer::Yes);
    command(1)->click();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(list("List5")->count(), 0);
    EXPECT_TRUE(graph()->isEmpty());
    EXPECT_EQ(label(3), QStringLiteral("copertura terap. : n.d."));
    EXPECT_EQ(label(6), QString());

    // with nothing listed, DELETE asks nothing
    command(1)->click();
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_F(RilieviFixture, CopiedListHasTabEndedCellsAndCarriageReturns)
{
    reading(QDate(2026, 1, 12), 2.5, 30, 30);
    reading(QDate(2026, 2, 9), 1.8, 30, 35);
    reading(QDate(2026, 3, 2), 2.3, 35, 32.5);
    open();
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text, QStringLiteral("data\tINR\tprec.\tnuova\t\r"
                                   "02-03-2026 00:00\t2,3\t35\t32,5\t\r"
                                   "09-02-2026 00:00\t1,8\t30\t35\t\r"
                                   "12-01-2026 00:00\t2,5\t30\t30\t\r"));
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("il contenuto della griglia rilievi è disponibile negli appunti\r\n"
                             "aprire l'applicazione di destinazione ed incollare"));
}

TEST_F(RilieviFixture, LastYearOnlyShowsTheReadingsOfTheLast365Days)
{
    reading(QDate(2025, 3, 15), 2.0); // 366 days before today
    reading(QDate(2025, 3, 16), 2.2); // 365 days
    reading(QDate(2026, 3, 2), 2.8);
    open();
    auto *filter = window->findChild<QAction *>(QStringLiteral("ultimo_anno"));
    ASSERT_TRUE(filter);
    EXPECT_FALSE(filter->isChecked());
    EXPECT_EQ(grid()->rowCount(), 3);
    filter->trigger();
    EXPECT_TRUE(filter->isChecked());
    ASSERT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("16-03-2025 00:00"));
    EXPECT_EQ(list("List5")->count(), 2);
    EXPECT_EQ(label(6), QStringLiteral("media INR  : 2,5 STDdev: 0,42"));
    EXPECT_TRUE(label(5).startsWith(QStringLiteral("rilievi: 2 periodo: 351 "))) << qPrintable(label(5));
    filter->trigger();
    EXPECT_EQ(grid()->rowCount(), 3);
}

TEST_F(RilieviFixture, NumberBoxesTakeOneSeparatorAndEnterMovesOn)
{
    reading(QDate(2026, 3, 2), 2.5);
    open();
    box(1)->setFocus();
    QTest::keyClicks(box(1), QStringLiteral("2."));
    EXPECT_EQ(box(1)->text(), QStringLiteral("2,"));
    QTest::keyClick(box(1), Qt::Key_Comma);
    EXPECT_EQ(box(1)->text(), QStringLiteral("2,"));
    EXPECT_EQ(cues.played.last(), 3);
    QTest::keyClicks(box(1), QStringLiteral("4"));
    QTest::keyClick(box(1), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), box(2));
    EXPECT_EQ(cues.played.last(), 1);

    // the date box: a double click opens the calendar
    prompter.reply(QDate(2026, 3, 9));
    QTest::mouseDClick(box(0), Qt::LeftButton);
    EXPECT_EQ(box(0)->text(), QStringLiteral("09/03/2026"));
}

TEST_F(RilieviFixture, PointerInTheGraphShowsTheNearestReadingAndItsInr)
{
    reading(QDate(2026, 1, 5), 2.0);
    reading(QDate(2026, 2, 2), 2.5);
    reading(QDate(2026, 3, 2), 3.4);
    open();
    window->resize(900, 700);
    QApplication::processEvents();
    const ReadingsGraph g = graph()->graph();
    // over the second reading, at the height of 2.5
    const QPointF at(g.x(1) / 15.0, g.y(25) / 15.0);
    QMouseEvent move(QEvent::MouseMove, at, graph()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(graph(), &move);
    EXPECT_EQ(list("List5")->currentRow(), 1);
    EXPECT_EQ(list("List1")->currentItem()->text(), QStringLiteral("02/02/2026"));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("2,5"));
    ASSERT_TRUE(graph()->crossHair());
    EXPECT_DOUBLE_EQ(graph()->crossHair()->x(), at.x() + 2);
}

TEST_F(RilieviFixture, StoredReportGoesToTheHookOrToTheViewer)
{
    reading(QDate(2026, 2, 2), 2.1);
    reading(QDate(2026, 3, 2), 2.4);
    ASSERT_TRUE(archive->database().exec(
        QStringLiteral("UPDATE rilievi SET referto = ? WHERE data = ?"),
        {QStringLiteral("{\\rtf1\\ansi lunedì 1 compressa\\par}"), QDate(2026, 2, 2)}));
    open();
    // without a report window of the main window: the read-only viewer
    grid()->setCurrentCell(1, 1);
    window->showReport();
    auto *viewer = window->findChild<RilieviReportViewer *>(QStringLiteral("report"));
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->plainText().contains(QStringLiteral("lunedì 1 compressa")));
    viewer->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid()->setCurrentCell(0, 1);
    window->showReport();
    viewer = window->findChild<RilieviReportViewer *>(QStringLiteral("report"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->plainText(), QStringLiteral("Referto non disponibile"));
    viewer->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // with one: it gets the reading and its stored text
    int codice = 0;
    QString text;
    window->setReportOpener([&](int c, const QString &t) {
        codice = c;
        text = t;
    });
    grid()->setCurrentCell(1, 1);
    window->showReport();
    EXPECT_EQ(codice, stored()[1].codice);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\\rtf1")));
}

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    return int(pdfText(pdf).count(QLatin1Char('\f')));
}

} // namespace

TEST_F(RilieviFixture, PrintsTheCardTheGraphAndTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdftotext or pdfimages missing";
    archive->db().transaction();
    for (int i = 0; i < 45; ++i)
        reading(QDate(2025, 1, 6).addDays(7 * i), 2.0 + (i % 10) / 10.0, 30, 30);
    archive->db().commit();
    TempFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    open();
    window->setPrinterName(QStringLiteral("Ufficio"));
    window->setPrinterProvider([&printer] { return &printer; });

    printer.setOutputFileName(folder.file(QStringLiteral("scheda.pdf")));
    prompter.answer(PromptAnswer::Yes);
    window->printText();
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral("Stampare la scheda di ROSSI MARIO e i rilievi relativi su Ufficio?"));
    const QString card = pdfText(folder.file(QStringLiteral("scheda.pdf")));
    EXPECT_TRUE(card.contains(QStringLiteral("Gestione Terapia Anticoagulante Orale"))) << qPrintable(card);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("Sig\\. ROSSI MARIO\\s+nato il\\s+15/06/1950\\s+anni\\s+75"))
            .match(card)
            .hasMatch())
        << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("problema: [Fibrillazione atriale]")));
    EXPECT_TRUE(card.contains(QStringLiteral("con una copertura")));
    // 45 readings: the header on both pages, the first reading first
    EXPECT_EQ(card.count(QStringLiteral("___data_____inr______dp(mg/sett)__ds(mg/sett)___")), 2);
    EXPECT_EQ(pdfPages(folder.file(QStringLiteral("scheda.pdf"))), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("06/01/2025\\s+2\\s+30\\s+30")).match(card).hasMatch());
    EXPECT_LT(card.indexOf(QStringLiteral("06/01/2025")), card.indexOf(QStringLiteral("13/01/2025")));
    EXPECT_TRUE(card.contains(QStringLiteral("Velk v 8.7")));

    printer.setOutputFileName(folder.file(QStringLiteral("grafico.pdf")));
    prompter.answer(PromptAnswer::Yes);
    window->printGraph();
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral("Stampare grafico rilievi di ROSSI MARIO su Ufficio?"));
    const QString plot = pdfText(folder.file(QStringLiteral("grafico.pdf")));
    EXPECT_TRUE(plot.contains(QStringLiteral("2,9"))) << qPrintable(plot); // a value beside its point
    EXPECT_TRUE(plot.contains(QStringLiteral("problema: [Fibrillazione atriale]"))) << qPrintable(plot);

    printer.setOutputFileName(folder.file(QStringLiteral("finestra.pdf")));
    prompter.answer(PromptAnswer::Yes);
    window->printWindow();
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Conferma stampa su Ufficio"));
    EXPECT_EQ(prompter.messages().last().buttons, PromptButtons::YesNoCancel);
    // the window goes on paper as a picture of itself
    QProcess images;
    images.start(QStringLiteral("pdfimages"),
                 {QStringLiteral("-list"), folder.file(QStringLiteral("finestra.pdf"))});
    images.waitForFinished();
    const QStringList rows =
        QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << qPrintable(rows.join(QLatin1Char('\n'))); // two header lines, one picture
    const QStringList columns = rows.last().simplified().split(QLatin1Char(' '));
    const QSize picture = window->grab().size();
    EXPECT_EQ(columns.value(3).toInt(), picture.width());
    EXPECT_EQ(columns.value(4).toInt(), picture.height());

    // No prints nothing
    printer.setOutputFileName(folder.file(QStringLiteral("no.pdf")));
    prompter.answer(PromptAnswer::No);
    window->printGraph();
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("no.pdf"))));
}

TEST_F(RilieviFixture, InfoAndLogOfOpeningAndClosing)
{
    TempFolder folder;
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), &clock);
    reading(QDate(2026, 3, 2), 2.5);
    window = std::make_unique<RilieviWindow>(*archive, kPatient, prompter, cues, clock);
    window->setLog(&log);
    window->show();
    command(2)->click();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral(
                  "Questo riquadro offre la possibilità di modificare o eliminare i RILIEVI listati nella "
                  "griglia. Non è possibile aggiungerne di nuovi, funzione riservata al modulo principale. "
                  "Per attivare la funzione di editing occorre eseguire un doppio click sulla riga "
                  "desiderata nella griglia sopra. Quindi, eseguite le modifiche, premere [salva]Per "
                  "l'eliminazione verrà richiesta una conferma."));
    window->reject();
    const QString text = folder.read(QStringLiteral("velklog.txt"));
    const QStringList expected = {
        QStringLiteral(">[rilievi:frm_load] modulo rilievi aperto"),
        QStringLiteral(">[rilievi:esegui_query]carica listbox con numero rilievi: 1"),
        QStringLiteral(">[rilievi:graph]plot grafico: completato"),
        QStringLiteral(">[rilievi:frm_load] recupero dati cliente eseguito. Chiamata Graph..."),
        QStringLiteral(">[rilievi:frm_unload] modulo rilievi chiuso")};
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, at) << qPrintable(line);
        at = std::max(at, found);
    }
}

TEST(RilieviOnPostgres, ListsCorrectsAndFiltersByDate)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    ASSERT_TRUE(addPatient(*archive, {kPatient, QStringLiteral("ROSSI"), QStringLiteral("MARIO")}));
    ASSERT_TRUE(addReading(*archive, kPatient, QDate(2025, 3, 15), 2.0, 30, 30));
    ASSERT_TRUE(addReading(*archive, kPatient, QDate(2025, 12, 31), 2.2, 30, 30));
    ASSERT_TRUE(addReading(*archive, kPatient, QDate(2026, 3, 2), 2.8, 27.5, 30));
    ScriptedPrompter prompter;
    RilieviCues cues;
    FixedClock clock{kToday};
    RilieviWindow window(*archive, kPatient, prompter, cues, clock);
    window.show();
    auto *grid = window.findChild<QTableWidget *>(QStringLiteral("Grid1"));
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("02-03-2026 00:00"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("27,5"));

    // the reading of New Year's Eve moves to 1 January
    window.editRow(1);
    window.findChild<QLineEdit *>(QStringLiteral("Text4_0"))->setText(QStringLiteral("1/1/2026"));
    window.updateReading();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("la tabella dei rilievi è stata aggiornata"));
    const QList<Reading> after = Readings::forPatient(archive->db(), kPatient);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1].data, QDate(2026, 1, 1));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("01-01-2026 00:00"));

    window.setLastYearOnly(true);
    EXPECT_EQ(grid->rowCount(), 2);
    window.setLastYearOnly(false);
    EXPECT_EQ(grid->rowCount(), 3);
}

TEST_F(RilieviFixture, MenuKeysAndTheRightButtonOnTheList)
{
    reading(QDate(2026, 2, 2), 2.1);
    reading(QDate(2026, 3, 2), 2.4);
    open();
    QApplication::setActiveWindow(window.get());
    QStringList help;
    window->setHelpOpener([&](const QString &page) { help << page; });
    QList<int> reports;
    window->setReportOpener([&](int codice, const QString &) { reports << codice; });

    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(help, QStringList{QStringLiteral("rilievi.htm")});
    grid()->setCurrentCell(1, 1);
    QTest::keyClick(window.get(), Qt::Key_F9);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last(), stored()[1].codice);

    // the right button on a row opens that row's report
    const QRect first = grid()->visualItemRect(grid()->item(0, 1));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, first.center(),
                           grid()->viewport()->mapToGlobal(first.center()));
    QApplication::sendEvent(grid()->viewport(), &menu);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), stored()[0].codice);

    // Ctrl+C in a box copies the box, not the list
    box(1)->setText(QStringLiteral("2,7"));
    box(1)->setFocus();
    box(1)->selectAll();
    const qsizetype shown = prompter.messages().size();
    QTest::keyClick(box(1), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2,7"));
    EXPECT_EQ(prompter.messages().size(), shown);

    window->resize(1000, 400);
    window->restoreSize();
    EXPECT_EQ(window->size(), QSize(800, 600)); // 12000 x 9000 twips

    QTest::keyClick(window.get(), Qt::Key_F12);
    EXPECT_FALSE(window->isVisible());
}
