/*
 * Implements the editing toolbar's size and formatting commands on the text view's document.
 * selectionSize reads one point size across every fragment a selection touches, nextSize steps
 * that size by one point, and changeSize merges the result into the selection. removeFormatting
 * resets the character and block formats of the whole document at once.
 */
#include "ReportEditing.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A format with no explicit point size (0 or less) falls back to its font resolved against the
// document's default font, and then to the default font's own size.
double pointSize(const QTextCharFormat &format, const QTextDocument &document)
{
    const double size = format.fontPointSize();
    if (size > 0)
        return size;
    const QFont f = format.font().resolve(document.defaultFont());
    return f.pointSizeF() > 0 ? f.pointSizeF() : document.defaultFont().pointSizeF();
}

} // namespace

namespace ReportEditing {

std::optional<double> selectionSize(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    if (!document)
        return std::nullopt;
    if (!cursor.hasSelection())
        return pointSize(cursor.charFormat(), *document);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<double> size;
    // Walks from the block holding the selection start until a block begins at or after the end;
    // fragments wholly outside start..end are skipped, so a fragment only partly selected still
    // counts.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            const double s = pointSize(fragment.charFormat(), *document);
            // The first differing size ends the walk: fragments of 9 then 10 points give nothing,
            // as a mixed selection.
            if (size && *size != s)
                return std::nullopt;
            size = s;
        }
    }
    // A selection that touches no fragment, such as one covering only empty paragraphs, reads the
    // cursor's own format instead.
    return size ? size : std::optional<double>(pointSize(cursor.charFormat(), *document));
}

double nextSize(std::optional<double> current, double baseSize, bool larger)
{
    double size = current.value_or(baseSize);
    if (larger)
        return size + 1;
    if (size < 4)
        size = 4;
    return size - 1;
}

void changeSize(QTextCursor &cursor, double baseSize, bool larger)
{
    QTextCharFormat f;
    // The merged format carries only the point size, so each fragment keeps its bold, colour and
    // other properties.
    f.setFontPointSize(nextSize(selectionSize(cursor), baseSize, larger));
    cursor.mergeCharFormat(f);
}

void removeFormatting(QTextDocument &document)
{
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFontPointSize(9);
    f.setForeground(QColor(Qt::black));
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontStrikeOut(false);
    f.setFontUnderline(false);
    all.mergeCharFormat(f);
    QTextBlockFormat b;
    // AlignAbsolute makes left mean the left edge even in right-to-left text.
    b.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    all.mergeBlockFormat(b);
}

} // namespace ReportEditing
