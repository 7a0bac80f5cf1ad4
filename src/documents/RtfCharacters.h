#pragma once

#include <QChar>

/// Characters that are never text in a document read from or written to RTF: control
/// characters (a tab excepted), and the markers QTextDocument keeps for its own structure
/// (objects, frames) or that are no characters at all. The reader drops them and the
/// writer leaves them out, so what one writes the other reads back unchanged.
inline bool isDroppedFromRtfText(char16_t u)
{
    return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F) || u == QChar::ObjectReplacementCharacter ||
           u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFE || u == 0xFFFF;
}
