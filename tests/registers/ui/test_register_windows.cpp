/*
 * Drives the register windows (centre report, issued reports, patients to recall, dose overrides)
 * and the paged centre readings model against an archive file in a temporary folder. A scripted
 * prompter supplies the answers and records every message, and a fixed clock puts today on 2 March
 * 2026. Each window test builds its window on the fixture's archive, shows it and waits for its
 * background work with waitIdle. It then acts through named child widgets or public methods and
 * checks the prompts, labels, grid cells, written files and the paths handed to the file opener.
 * One test holds an exclusive lock from a second connection so that it can stop a waiting report
 * and check that files stay as they were.
 */
#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "CentreReadingsModel.h"
#include "Clock.h"
#include "Database.h"
#include "FrmAccessiWindow.h"
#include "FrmModificheWindow.h"
#include "FrmParmaWindow.h"
#include "FrmRichiamiWindow.h"
#include "ScriptedPrompter.h"
#include "TaskWait.h"
#include "TempFolder.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Two patients, VERDI (P0, active) and BIANCHI (P1, inactive), each with one reading in April 2025
// and one on the fixed today; the tests below count on exactly these four readings.
struct RegisterWindowFixture : ::testing::Test {
    TempFolder folder;
    // A file: the windows read it on connections of their own.
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ScriptedPrompter prompter;
    FixedClock clock{QDate(2026, 3, 2)};
    // Collects the paths the windows hand to their file opener, so nothing is opened on the
    // desktop.
    QStringList opened;

    void SetUp() override
    {
        ASSERT_TRUE(archive);
        const char *names[] = {"VERDI", "BIANCHI"};
        for (int i = 0; i < 2; ++i) {
            TestPatient p;
            p.id = QStringLiteral("P%1").arg(i);
            p.cognome = QString::fromLatin1(names[i]);
            p.nome = QStringLiteral("ANNA");
            p.active = i == 0;
            ASSERT_TRUE(addPatient(*archive, p));
            // The day is 1 + i, so P0's reading falls on 1 April 2025 and P1's on 2 April; the
            // chosen-day test relies on 2 April holding BIANCHI alone.
            ASSERT_TRUE(addReading(*archive, p.id, QDate(2025, 4, 1 + i), 2.4, 30));
        }
        ASSERT_TRUE(addReading(*archive, QStringLiteral("P0"), QDate(2026, 3, 2), 2.6, 30));
        // P1's value 3.3 is what the issued-reports list shows, as "3,3" with the comma separator,
        // once Check1 is ticked.
        ASSERT_TRUE(addReading(*archive, QStringLiteral("P1"), QDate(2026, 3, 2), 3.3, 25));
    }
    auto opener()
    {
        // Captures this, so each window using it must not outlive the fixture; here every window
        // is a local of its test.
        return [this](const QString &path) { opened << path; };
    }
};

} // namespace

TEST_F(RegisterWindowFixture, CentreReportAsksWritesAndOpens)
{
    // The window changes the caller's number when it writes a report: 101 here is checked to be
    // 303 afterwards.
    int number = 101;
    FrmParmaWindow window(archive->database(), prompter, clock, number, folder.path(), QLatin1Char(','));
    window.setFileOpener(opener());
    window.show();
    ASSERT_TRUE(waitIdle(window));
    // With today on 2 March 2026 the default period is the whole previous year, 1 January to 31
    // December 2025.
    EXPECT_EQ(window.findChild<QDateEdit *>(QStringLiteral("dT1"))->date(), QDate(2025, 1, 1));
    EXPECT_EQ(window.findChild<QDateEdit *>(QStringLiteral("dT2"))->date(), QDate(2025, 12, 31));
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), QStringLiteral("Velk11.1"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_pazienti"))->text(),
              QStringLiteral("Lista Pazienti : 2"));
    // Both patients are listed, but only the two April 2025 readings fall in the period; the two
    // readings of 2 March 2026 lie outside it.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label_rilievi"))->text(),
              QStringLiteral("Lista Rilievi : 2"));
    // Every patient, active or not, by surname.
    EXPECT_EQ(window.findChild<QTableView *>(QStringLiteral("dG1"))->model()->index(0, 1).data().toString(),
              QStringLiteral("BIANCHI"));

    // No centre name: anything but Yes stops, with the focus on the name.
    prompter.answer(PromptAnswer::No);
    // The prompter answers No to the missing-name question, so no report path is recorded.
    window.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Manca denominazione del Centro, procedo comunque?"));
    EXPECT_TRUE(window.lastReport().isEmpty());

    window.findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(QStringLiteral("ASL 1"));
    // Two Yes answers are queued: one for the missing FCSA code (Text1 is empty) and one for the
    // period. The completion message then comes third from the end.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    window.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitIdle(window));
    const QStringList texts = prompter.texts();
    EXPECT_EQ(texts.at(texts.size() - 3),
              QStringLiteral("Manca codice FCSA numerico  del Centro, procedo comunque?"));
    EXPECT_EQ(texts.at(texts.size() - 2),
              QStringLiteral("Il report richiesto partirà da: \r\nmercoledì 1 gennaio "
                             "2025\r\nfino a: \r\nmercoledì 31 dicembre 2025\r\nProcedere?"));
    // The report is named after the period's year and written in the data folder.
    const QString path = folder.path() + QStringLiteral("/Report2025.xml");
    EXPECT_TRUE(texts.last().startsWith(
        QStringLiteral("Report Completato.\r\nIl testo è stato salvato come ") + path));
    EXPECT_EQ(window.lastReport(), path);
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(number, 303);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("<centro>ASL 1</centro>")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must end with the closing tag followed by two CRLF pairs.
    EXPECT_TRUE(file.readAll().endsWith("</TAOData>\r\n\r\n"));

    // The readings grid exported as a workbook.
    window.esportaGriglia(false);
    // The grid export writes a workbook and hands it to the opener, so opened grows from one path
    // to two.
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last().endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(QFile::exists(opened.last()));
}

// Stopped while it waits to compose the report (another workstation holds the archive
// from the moment the period is confirmed): no file (an earlier report of that name stays
// as it was), nothing announced. The period has no readings, so that the window's own grid has
// nothing to read while the archive is held.
TEST_F(RegisterWindowFixture, AStoppedCentreReportWritesNothing)
{
    // Runs the asked hook before giving the scripted answer, so the test can act at the exact
    // moment a given question is shown.
    struct LockingPrompter : ScriptedPrompter {
        std::function<void(const QString &)> asked;
        PromptAnswer ask(const PromptMessage &message) override
        {
            if (asked)
                asked(message.text);
            return ScriptedPrompter::ask(message);
        }
    } locking;
    auto other = Database::openSqlite(folder.file(QStringLiteral("arc2003.db")), true);
    ASSERT_TRUE(other);
    // The lock is taken when the period question appears, after the grid has loaded and before the
    // report starts reading.
    locking.asked = [&other](const QString &text) {
        if (text.startsWith(QStringLiteral("Il report richiesto"))) {
            EXPECT_TRUE(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
    };
    int number = 101;
    FrmParmaWindow window(archive->database(), locking, clock, number, folder.path(), QLatin1Char(','));
    window.setFileOpener(opener());
    window.show();
    ASSERT_TRUE(waitIdle(window));
    // No reading falls in 2024, so the grid has nothing to read while the archive is locked.
    window.findChild<QDateEdit *>(QStringLiteral("dT1"))->setDate(QDate(2024, 1, 1));
    window.findChild<QDateEdit *>(QStringLiteral("dT2"))->setDate(QDate(2024, 12, 31));
    const QString path = folder.path() + QStringLiteral("/Report2024.xml");
    {
        QFile earlier(path);
        // A file written beforehand under the report's name; the checks below require it to be
        // neither overwritten nor replaced.
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("report di prima");
    }

    window.findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(QStringLiteral("ASL 1"));
    // With both the centre name and the code filled in, the period question is the only one asked,
    // so a single Yes is queued.
    window.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("123"));
    locking.answer(PromptAnswer::Yes); // the period
    window.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    // The wait gives the report time to reach the locked archive; one recorded text shows that
    // nothing came after the period question.
    QTest::qWait(800);
    ASSERT_EQ(locking.texts().size(), 1); // the period's question, then the report waits
    ASSERT_TRUE(window.busy());
    auto *stop = window.findChild<QPushButton *>(QStringLiteral("interrompi"));
    ASSERT_TRUE(stop && stop->isVisible());
    stop->click();
    // The stop ends the wait for the other workstation's lock (five seconds otherwise)
    // while that workstation still holds it.
    ASSERT_TRUE(waitIdle(window, 3000));
    // The rollback comes only after the window is idle, so reaching idle shows that the stop, not
    // the release of the lock, ended the wait.
    ASSERT_TRUE(other->exec(QStringLiteral("ROLLBACK")));

    EXPECT_EQ(locking.texts().size(), 1) << qPrintable(locking.texts().join(QStringLiteral(" / ")));
    EXPECT_TRUE(window.lastReport().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("avanzamento_testo"))->text(),
              QStringLiteral("interrotto: nulla è stato cambiato"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("report di prima"));
    // Only the earlier file matches Report2024*, so the stopped run left no sibling file behind.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("Report2024*")}, QDir::Files),
              QStringList{QStringLiteral("Report2024.xml")});

    // With the archive free the report is written.
    locking.asked = {};
    // With the hook cleared, no lock is taken; the single Yes again answers the period question.
    locking.answer(PromptAnswer::Yes);
    window.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.lastReport(), path);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("</TAOData>\r\n\r\n"));
}

TEST_F(RegisterWindowFixture, IssuedReportsOfTodayAndOfAChosenDay)
{
    FrmAccessiWindow window(archive->database(), prompter, clock, QStringLiteral("Dott. Demo"),
                            QLatin1Char(','), folder.path());
    window.setFileOpener(opener());
    window.show();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velk 11.1 Registro Accessi"));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    // Both readings of today are listed, including the inactive patient's.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("VERDI")));
    window.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_TRUE(list->item(1)->text().endsWith(QStringLiteral("3,3")));

    // A day after today is refused and today comes back.
    prompter.reply(QDate(2026, 3, 3));
    // 3 March 2026 is after the fixed today, so it is refused and the day goes back to 2 March.
    window.chooseDay();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("la data non può essere successiva a quella odierna..."));
    EXPECT_EQ(window.day(), QDate(2026, 3, 2));
    // On 2 April 2025 only P1 has a reading, so the list shrinks to BIANCHI alone.
    prompter.reply(QDate(2025, 4, 2));
    window.chooseDay();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("02/04/2025"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("BIANCHI")));

    // Command2 both opens an exported file and copies the same text to the clipboard; that text
    // ends with the doctor's name passed to the constructor.
    window.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window.lastExportText());
    EXPECT_TRUE(
        window.lastExportText().startsWith(QStringLiteral("Referti TAO rilasciati il 02/04/2025\r\n")));
    EXPECT_TRUE(window.lastExportText().endsWith(QStringLiteral("\r\nDott. Demo")));
}

TEST_F(RegisterWindowFixture, PatientsToRecallOpenWithADoubleClick)
{
    // VERDI (active) last seen on 2 March 2026, control on 30 March; BIANCHI is inactive.
    FrmRichiamiWindow window(archive->database(), prompter, clock, QLatin1Char(','));
    QString openedId;
    window.setPatientOpener([&openedId](const QString &id) { openedId = id; });
    window.show();
    ASSERT_TRUE(waitIdle(window));
    // Before the days box is raised to 30 and the list is updated, no patient is listed.
    EXPECT_TRUE(window.patients().isEmpty());
    window.findChild<QSpinBox *>(QStringLiteral("giorni"))->setValue(30);
    window.findChild<QPushButton *>(QStringLiteral("aggiorna"))->click();
    ASSERT_TRUE(waitIdle(window));
    ASSERT_EQ(window.patients().size(), 1);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("conteggio"))->text(), QStringLiteral("pazienti: 1"));
    // The value -28 matches the 28 days from the fixed today, 2 March, to VERDI's control on 30
    // March; BIANCHI stays out as inactive.
    EXPECT_EQ(window.findChild<QTableView *>(QStringLiteral("g1"))->model()->index(0, 0).data().toString(),
              QStringLiteral("-28"));

    const QString pdf = folder.path() + QStringLiteral("/richiami");
    // The reply has no extension; the file is then found at that name with ".pdf" appended, and it
    // begins with the PDF signature.
    prompter.reply(pdf);
    window.savePdf();
    QFile file(pdf + QStringLiteral(".pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // Opening a row hands the patient id to the opener and hides the window.
    window.openRow(0);
    EXPECT_EQ(openedId, QStringLiteral("P0"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(RegisterWindowFixture, DoseOverridesOfThePeriodExported)
{
    // Marks both of P1's readings as overrides, so 2 of the 4 readings give the 50,0 % in the
    // summary.
    ASSERT_TRUE(archive->database().exec(QStringLiteral("UPDATE rilievi SET res_num_1 = 5 WHERE id = 'P1'")));
    FrmModificheWindow window(archive->database(), prompter, clock, QLatin1Char(','));
    window.show();
    window.findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.summary().readings, 4);
    EXPECT_EQ(window.summary().overrides, 2);
    EXPECT_TRUE(
        window.findChild<QLabel *>(QStringLiteral("riepilogo"))
            ->text()
            .startsWith(QStringLiteral("rilievi nel periodo: 4\ndose proposta modificata: 2 (50,0 %)")));
    EXPECT_EQ(window.findChild<QTableView *>(QStringLiteral("g1"))->model()->index(0, 0).data().toString(),
              QStringLiteral("BIANCHI ANNA"));
    const QString path = folder.path() + QStringLiteral("/modifiche.xlsx");
    prompter.reply(path);
    window.esporta();
    // Here the chosen path already ends in ".xlsx", and the message repeats it unchanged.
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("I dati sono stati esportati in ") + path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(CentreReadingsModel, ShowsEveryReadingOfThePeriodReadingOnlyThePagesShown)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    fillArchive(*archive, 300);
    const QDate from(2025, 2, 1), to(2025, 6, 30);
    const auto lines = CentreReport::readings(archive->database(), from, to);
    const auto codes = CentreReport::readingCodes(archive->database(), from, to);
    ASSERT_TRUE(lines && codes);
    ASSERT_EQ(codes->size(), lines->size());
    // Ceiling division: for example, 250 readings with pages of 100 rows give (250 + 99) / 100 = 3
    // pages.
    const int pages =
        int((lines->size() + CentreReadingsModel::kPageRows - 1) / CentreReadingsModel::kPageRows);
    // At least three pages, so that the last row sits on a page different from the first.
    ASSERT_GE(pages, 3);

    CentreReadingsModel model(archive->database(), QLatin1Char(','));
    model.setReadings(from, to, *codes);
    // The row count comes from the codes alone, so no page has been read yet.
    EXPECT_EQ(model.rowCount(), lines->size());
    EXPECT_EQ(model.pagesRead(), 0);
    // A row far down reads its own page only.
    const int far = int(lines->size()) - 1;
    // Reading the last row loads only the page that holds it.
    EXPECT_EQ(model.index(far, 2).data().toString(),
              lines->at(far).date.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(model.pagesRead(), 1);
    // Every cell as the whole list gives it, each page read once.
    for (int row = 0; row < lines->size(); ++row) {
        // The expected cells are built from the full list with the same row number and separator
        // as the model uses.
        const QStringList expected = CentreReadingsModel::cells(lines->at(row), row, QLatin1Char(','));
        for (int column = 0; column < model.columnCount(); ++column)
            ASSERT_EQ(model.index(row, column).data().toString(), expected.at(column))
                << row << ' ' << column;
    }
    // Every page, including the one read for the far row, is read exactly once: after the full
    // sweep the count equals the number of pages, with no repeated reads.
    EXPECT_EQ(model.pagesRead(), pages);
}
