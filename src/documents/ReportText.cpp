/*
 * Lays a composed report into the text view's document and emphasises it. present writes the body
 * in the report font, sets the tab stops, takes the underline off the first line and appends the
 * summary line; then formatta_rtf bolds the runs that boldRuns finds in the document's plain text.
 * Indexes into the body and document positions differ wherever the body has CR LF pairs, which
 * documentPosition accounts for.
 */
#include "ReportText.h"

#include "DiagnosticLog.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Positions in the document: a CR LF of the composed text is one paragraph end, as a
// lone CR is.
int documentPosition(const QString &text, qsizetype index)
{
    // Counts the CR LF pairs that end before index, each of which collapses to one paragraph end:
    // in "ab\r\ncd" the c at index 4 is document position 3.
    int pairs = 0;
    for (qsizetype i = 0; i + 1 < index; ++i)
        if (text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++pairs;
    return int(index) - pairs;
}

void makeBold(QTextDocument &document, const TextRun &run)
{
    QTextCursor c(&document);
    // Anchors at the run start and moves to its end keeping the anchor, so the merge adds bold to
    // that run only and leaves its font and colour.
    c.setPosition(run.start);
    c.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
}

} // namespace

namespace ReportText {

int headerRunLength(bool doseColumn)
{
    return doseColumn ? 35 : 24;
}

QList<TextRun> boldRuns(const QString &text, bool doseColumn)
{
    QList<TextRun> runs;
    const int size = int(text.size());
    // Keeps a run inside the text: a header found 10 characters before the end, with length 35,
    // yields a run of length 10.
    auto clipped = [size](qsizetype start, int length) {
        return TextRun{int(start), int(std::min<qsizetype>(length, size - start))};
    };
    // The row is found by the "| " that opens it: a message of the practice that speaks
    // of the "calendario" must not take the emphasis.
    const qsizetype header = text.indexOf(QStringLiteral("| calendario"));
    // Only the first occurrence of each phrase is found; later ones stay plain.
    if (header >= 0)
        runs << clipped(header, headerRunLength(doseColumn));
    const qsizetype next = text.indexOf(QStringLiteral("prossimo controllo"));
    if (next >= 0)
        runs << clipped(next, 19);
    return runs;
}

QTextCharFormat reportFormat(const ReportFont &font)
{
    QTextCharFormat f;
    // FontPropertiesAll sets family, size and style explicitly, so the inserted text does not
    // inherit them from the document's default font.
    f.setFont(font.font(), QTextCharFormat::FontPropertiesAll);
    f.setForeground(font.qcolor());
    return f;
}

void setTabStops(QTextDocument &document, const std::array<int, 4> &stops)
{
    QList<QTextOption::Tab> tabs;
    for (int stop : stops)
        tabs << QTextOption::Tab(stop, QTextOption::LeftTab);
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // The merged block format holds only the tab positions, so each paragraph keeps its alignment
    // and margins.
    all.mergeBlockFormat(format);
}

void formatta_rtf(QTextDocument &document, bool doseColumn)
{
    for (const TextRun &run : boldRuns(document.toPlainText(), doseColumn))
        makeBold(document, run);
}

void present(QTextDocument &document, const QString &body, const QString &summaryLine,
             const PrintSettings &settings, const DiagnosticLog *log)
{
    const QTextCharFormat format = reportFormat(settings.font);
    // 1: the body as plain text in the report font.
    document.clear();
    QTextCursor cursor(&document);
    // The first block gets the report format as well, so its paragraph end uses the report font
    // even when the body is empty.
    cursor.setBlockCharFormat(format);
    cursor.insertText(body, format);
    // 2
    setTabStops(document, settings.tabStops);
    // 3: the first line is never underlined.
    const qsizetype firstBreak = body.indexOf(QStringLiteral("\r\n"));
    if (firstBreak >= 0) {
        QTextCursor first(&document);
        // The cursor sits at position 0 and moves with its anchor kept, selecting from the start
        // to the first paragraph end.
        first.setPosition(documentPosition(body, firstBreak), QTextCursor::KeepAnchor);
        QTextCharFormat plain;
        plain.setFontUnderline(false);
        first.mergeCharFormat(plain);
    }
    // 4
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    // The report format is given explicitly so the summary line does not take the format of the
    // text before it; its trailing CR LF opens a new paragraph.
    end.insertText(summaryLine + QStringLiteral("\r\n"), format);
    // 5
    formatta_rtf(document, settings.doseColumn);
    if (log)
        log->write(QStringLiteral(">[start:tr_dose]conclusa routine formatta_rtf"));
}

} // namespace ReportText
