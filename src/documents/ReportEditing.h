#pragma once

#include <optional>

class QTextCursor;
class QTextDocument;

/// The formatting commands of the report's editing toolbar, on a cursor of the text view.
namespace ReportEditing {

/// The size in points of the selected text (of the character before the caret when
/// nothing is selected); nothing when the selection mixes sizes.
std::optional<double> selectionSize(const QTextCursor &cursor);

/// The size "ingrandisci" (larger) or "riduci" gives: a mixed selection first takes the
/// base size; "riduci" first raises a size below 4 to 4, so 3 points stay 3 and 9 become 8.
double nextSize(std::optional<double> current, double baseSize, bool larger);

/// Gives the selection the next size (see `nextSize`).
void changeSize(QTextCursor &cursor, double baseSize, bool larger);

/// "rimuovi formattazione": the whole text in 9 points, black, neither bold, italic,
/// struck through nor underlined, aligned left.
void removeFormatting(QTextDocument &document);

} // namespace ReportEditing
