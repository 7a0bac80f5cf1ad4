#pragma once

#include "PrintSettings.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;
class DiagnosticLog;

/// A run of characters of the report text (document positions).
struct TextRun {
    int start = 0;
    int length = 0;
    bool operator==(const TextRun &) const = default;
};

/// The layout a composed report takes in the text view.
namespace ReportText {

/// The length of the calendar header row's bold run: "| calendario", TAB, "posologia",
/// TAB, "dose in mg |" with the milligram column (35), "| calendario", TAB, "posologia |"
/// without it (24).
int headerRunLength(bool doseColumn);

/// The two bold runs of `formatta_rtf` in a plain text: the calendar header row, from the
/// "| " that opens it ("| calendario") for the header row's length, and the 19 characters
/// from the first "prossimo controllo" (the words and the character after them). A run
/// is missing when its words are; runs are clipped to the text.
QList<TextRun> boldRuns(const QString &text, bool doseColumn);

/// Fills the document with a composed report: the body as plain text in the report font,
/// the four tab stops on every paragraph, no underline on the first line, the summary
/// line and a line end after it, then the bold runs (`formatta_rtf`). The body's CR and
/// CR LF end paragraphs. Logs the end of the emphasis when `log` is given.
void present(QTextDocument &document, const QString &body, const QString &summaryLine,
             const PrintSettings &settings, const DiagnosticLog *log = nullptr);

/// Makes the bold runs of `boldRuns` bold in the document (`formatta_rtf`).
void formatta_rtf(QTextDocument &document, bool doseColumn);

/// Gives every paragraph of the document the four tab stops (pixels).
void setTabStops(QTextDocument &document, const std::array<int, 4> &stops);

/// The character format of the report font.
QTextCharFormat reportFormat(const ReportFont &font);

} // namespace ReportText
