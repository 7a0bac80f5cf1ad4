#pragma once

#include <QString>

class QTextDocument;

/// Writes a document as RTF that this program's reader and the usual word processors
/// read back: a font table and a colour table, then each paragraph with its alignment,
/// indents, spacing and tab stops, and each run of text with its font, size, bold,
/// italic, underline, strike-through, colours and superscript or subscript.
///
/// Every run states all of its formats, so a run never depends on the one before it.
/// The text is 7-bit ASCII: other characters are written as \'hh (code page 1252) or as
/// \uN with a "?" for readers without Unicode. Pictures and other objects are left out.
class RtfWriter {
public:
    /// The RTF of the whole document. It holds only ASCII characters, so its bytes for a
    /// file are `toLatin1()`.
    static QString write(const QTextDocument &document);
};
