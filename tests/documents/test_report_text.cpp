/*
 * Tests the report's text handling: which ranges of a composed report body become bold, how
 * ReportText::present turns a body, a summary line and print settings into a QTextDocument, how
 * ReportEditing steps and strips font sizes, and which start dates ReportStartDate accepts. The
 * helpers build a body with the dose engine's line ends and tabs, collect the bold text of a
 * document and make print settings. Each test feeds these to one call and checks its result.
 * Table-driven tests carry a description that is printed when a case fails.
 */
#include "DiagnosticLog.h"
#include "ReportEditing.h"
#include "ReportStartDate.h"
#include "ReportText.h"
#include "TempFolder.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// A composed body as the dose engine delivers it: CR LF after the header block, CR after
// each calendar line, TAB between columns.
QString body(bool doseColumn, const QString &heading = QStringLiteral("Ambulatorio TAO"))
{
    // The header row differs by column. With the dose column it is 35 characters long: 2 for "| ",
    // 10, a tab, 9, a tab, 10 and 2 for " |". Without it, it is 24. The first test's case names
    // rely on these lengths.
    const QString header = doseColumn ? QStringLiteral("| calendario\tposologia\tdose in mg |\r")
                                      : QStringLiteral("| calendario\tposologia |\r");
    // The line ends are mixed: CR LF after the heading and the closing lines, lone CRs between
    // calendar lines, and CR CR CR LF at the very end. This puts every kind of line end through
    // present's splitting.
    return heading + QStringLiteral("\r\nSig. ROSSI MARIO   farmaco: COUMADIN® \r\r\n") + header +
           QStringLiteral("lunedì 2 marzo[ ]  \tuna comp.\t[5 mg]\r"
                          "martedì 3 marzo[ ]  \tmezza comp.\t[2.50 mg]\r"
                          "prossimo controllo: lunedì 9 marzo\r\n"
                          "data: 2-3-2026\r\nil medico _______ DR. BIANCHI\r\r\r\n");
}

// Gathers every fragment whose weight is exactly QFont::Bold, in document order, each followed by
// '|' so that separate runs stay apart. The header row itself ends in '|', so the expected text
// shows "||" after it.
QString boldText(const QTextDocument &document)
{
    QString bold;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() == QFont::Bold)
                bold += it.fragment().text() + QLatin1Char('|');
    return bold;
}

// Print settings with four tab stops 120 pixels apart, Arial 11 and the chosen dose column. The
// presentation test checks that the third stop arrives unchanged as 360.
PrintSettings settings(bool doseColumn)
{
    PrintSettings s;
    s.doseColumn = doseColumn;
    s.font.name = QStringLiteral("Arial");
    s.font.size = 11;
    s.tabStops = {{120, 240, 360, 480}};
    return s;
}

} // namespace

TEST(ReportText, BoldRunsOfTheHeaderRowAndTheNextControl)
{
    struct Case {
        const char *what;
        QString text;
        bool doseColumn;
        QStringList runs;
    };
    // In the fifth case the heading mentions calendario but does not start a header row, so only
    // the real header row and the next-control label are expected bold.
    const Case cases[] = {
        {"milligram column: 35 characters ending with the third title", body(true), true,
         {QStringLiteral("| calendario\tposologia\tdose in mg |"), QStringLiteral("prossimo controllo:")}},
        {"no milligram column: 24 characters", body(false), false,
         {QStringLiteral("| calendario\tposologia |"), QStringLiteral("prossimo controllo:")}},
        {"no header row: only the next control", QStringLiteral("testo\rprossimo controllo: domani"), true,
         {QStringLiteral("prossimo controllo:")}},
        {"no next control: only the header row", QStringLiteral("| calendario\tposologia |\rlunedì"), false,
         {QStringLiteral("| calendario\tposologia |")}},
        {"a message speaking of the calendario does not take the emphasis",
         body(false, QStringLiteral("Seguire il calendario con cura")), false,
         {QStringLiteral("| calendario\tposologia |"), QStringLiteral("prossimo controllo:")}},
        {"a run at the very end is cut at the end of the text", QStringLiteral("prossimo controllo"), true,
         {QStringLiteral("prossimo controllo")}},
    };
    for (const Case &c : cases) {
        QStringList got;
        // Each run is cut out of its own text by start and length, so the comparison checks the
        // ranges that boldRuns returns.
        for (const TextRun &r : ReportText::boldRuns(c.text, c.doseColumn))
            got << c.text.mid(r.start, r.length);
        EXPECT_EQ(got, c.runs) << c.what;
    }
}

TEST(ReportText, PresentedReportTakesFontTabsSummaryAndEmphasis)
{
    TempFolder folder;
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), nullptr);
    PrintSettings s = settings(true);
    s.font.underline = true; // the first line is never underlined, whatever the font says
    QTextDocument document;
    // present receives the body, the summary line, the settings and the log. The log file is read
    // back at the end to find the line that present writes.
    ReportText::present(document, body(true), QStringLiteral("prec. INR : [2,3]"), s, &log);

    // Worked line ends: the "\r\n" after the heading yields one break. The body's tail "\r\r\r\n"
    // yields three, which is why three line ends follow the signature before the summary line.
    const QString text = document.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ambulatorio TAO\nSig. ROSSI MARIO"))) << qPrintable(text);
    // The summary line and a line end after the body's last line end.
    EXPECT_TRUE(text.endsWith(QStringLiteral("DR. BIANCHI\n\n\nprec. INR : [2,3]\n"))) << qPrintable(text);
    EXPECT_EQ(boldText(document), QStringLiteral("| calendario\tposologia\tdose in mg ||prossimo controllo:|"));

    // The underline set in the settings reaches the second block but not the first. The second
    // block also keeps the settings' family and point size.
    const QTextBlock first = document.begin();
    EXPECT_FALSE(first.begin().fragment().charFormat().fontUnderline());
    const QTextBlock second = first.next();
    EXPECT_TRUE(second.begin().fragment().charFormat().fontUnderline());
    EXPECT_EQ(second.begin().fragment().charFormat().font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(second.begin().fragment().charFormat().fontPointSize(), 11);
    // Every block, including the summary line and the empty ones, must carry all four tab stops.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
        ASSERT_EQ(tabs.size(), 4) << qPrintable(b.text());
        EXPECT_EQ(tabs.at(2).position, 360);
    }
    EXPECT_TRUE(folder.read(QStringLiteral("velklog.txt"))
                    .contains(QStringLiteral(">[start:tr_dose]conclusa routine formatta_rtf")));
}

TEST(ReportEditing, SizeSteps)
{
    struct Case {
        const char *what;
        std::optional<double> current;
        bool larger;
        double expected;
    };
    const Case cases[] = {
        {"riduci on 9 points gives 8", 9.0, false, 8},
        {"riduci on 3 points leaves 3", 3.0, false, 3},
        {"riduci below 4 first raises to 4", 2.0, false, 3},
        {"riduci on mixed sizes starts from the base size", std::nullopt, false, 10},
        {"ingrandisci on 9 points gives 10", 9.0, true, 10},
        {"ingrandisci on mixed sizes starts from the base size", std::nullopt, true, 12},
    };
    // nextSize takes the selection's size (or nullopt for mixed sizes), the base size 11 and the
    // direction. Reducing or enlarging 9 gives 8 or 10. Reducing 3 leaves 3, and reducing 2 gives
    // 3. With no single size the step starts from 11, giving 10 or 12.
    for (const Case &c : cases)
        EXPECT_EQ(ReportEditing::nextSize(c.current, 11, c.larger), c.expected) << c.what;
}

TEST(ReportEditing, MixedSelectionTakesTheBaseSizeFirst)
{
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat small, large;
    small.setFontPointSize(8);
    large.setFontPointSize(14);
    c.insertText(QStringLiteral("piccolo "), small);
    c.insertText(QStringLiteral("grande"), large);
    // Over 8- and 14-point text the whole selection has no single size, so selectionSize gives an
    // empty optional. Reducing then sets all of it one step below the base, to 10.
    c.select(QTextCursor::Document);
    EXPECT_FALSE(ReportEditing::selectionSize(c));
    ReportEditing::changeSize(c, 11, false);
    EXPECT_EQ(ReportEditing::selectionSize(c), std::optional<double>(10));

    // This cursor covers "piccolo", positions 0 to 7. That text is now 10 points after the first
    // change, so a second reduction gives 9.
    QTextCursor word(&document);
    word.setPosition(0);
    word.setPosition(7, QTextCursor::KeepAnchor);
    ReportEditing::changeSize(word, 11, false);
    EXPECT_EQ(ReportEditing::selectionSize(word), std::optional<double>(9));
}

TEST(ReportEditing, RemovingTheFormattingLeavesPlainNinePointText)
{
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat loud;
    loud.setFontPointSize(20);
    loud.setFontWeight(QFont::Bold);
    loud.setFontItalic(true);
    loud.setFontUnderline(true);
    loud.setFontStrikeOut(true);
    loud.setForeground(QColor(Qt::red));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // insertBlock adds a second block after the document's initial empty one, so lastBlock is the
    // loud block that holds the text.
    c.insertBlock(centred, loud);
    c.insertText(QStringLiteral("attenzione"), loud);
    // After removeFormatting the text must be 9-point, not bold, italic, underlined or struck,
    // black, and left-aligned.
    ReportEditing::removeFormatting(document);
    const QTextCharFormat f = document.lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(f.fontPointSize(), 9);
    EXPECT_NE(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_FALSE(f.fontUnderline());
    EXPECT_FALSE(f.fontStrikeOut());
    EXPECT_EQ(f.foreground().color(), QColor(Qt::black));
    EXPECT_TRUE(document.lastBlock().blockFormat().alignment() & Qt::AlignLeft);
}

TEST(ReportStartDate, AtMostFourDaysBack)
{
    // Dates from four days before today onward are accepted, and thirty days ahead still passes.
    // Five days back and an invalid QDate are refused.
    const QDate today(2026, 3, 2);
    EXPECT_FALSE(ReportStartDate::accepted(today.addDays(-5), today));
    EXPECT_TRUE(ReportStartDate::accepted(today.addDays(-4), today));
    EXPECT_TRUE(ReportStartDate::accepted(today, today));
    EXPECT_TRUE(ReportStartDate::accepted(today.addDays(30), today));
    EXPECT_FALSE(ReportStartDate::accepted(QDate(), today));
    // confirmation spells out the weekday, day, month and year in Italian.
    EXPECT_EQ(ReportStartDate::confirmation(QDate(2026, 2, 26)),
              QStringLiteral("il referto partirà da giovedì 26 febbraio 2026"));
}
