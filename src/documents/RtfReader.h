#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

/// Reads RTF as the program writes it and as a user may paste or open it: the font and
/// colour tables, font, size, bold, italic, underline, strike-through, colours,
/// superscript and subscript, paragraph alignment, indents and spacing, tab stops, tabs,
/// paragraphs and line breaks, \uN characters with their fallback skipped, code page 1252
/// characters (\'hh) and the escaped \{ \} \\.
///
/// The reader never fails: what it does not know (control words, {\* ...} groups, pictures,
/// objects, headers, style sheets) it skips; unbalanced braces, truncated input, huge
/// numbers and deep nesting leave a document with whatever text could be made out.
class RtfReader {
public:
    /// Groups nested deeper than this are skipped with everything inside them.
    static constexpr int MaxDepth = 100;
    /// Tab stops kept per paragraph; further ones are ignored.
    static constexpr int MaxTabStops = 64;
    /// One pixel of the document (1/96 inch) in twips, the unit of RTF positions.
    static constexpr double TwipsPerPixel = 15.0;

    /// Replaces the document's content with the RTF text. Characters above 0x7F in
    /// `rtf` are taken as they are (the text was decoded already).
    static void read(QStringView rtf, QTextDocument &document);
    /// The same from the bytes of an RTF file, whose raw bytes are code page 1252.
    static void read(const QByteArray &rtf, QTextDocument &document);

    /// Inserts the RTF text at the cursor (a paste), formats included; the cursor ends
    /// after the inserted text.
    static void insert(QStringView rtf, QTextCursor &cursor);

    /// The text of the RTF without formats, as the document read from it would give it:
    /// paragraphs and line breaks end in "\n", tabs stay, a no-break space is a space.
    static QString toPlainText(QStringView rtf);
    static QString toPlainText(const QByteArray &rtf);

    /// The bytes of an RTF file as text: each byte its code page 1252 character.
    static QString decode(const QByteArray &rtf);
};
