/*
 * Turns RTF into either a QTextDocument or plain text by running the one parser, parseRtf, with
 * one of two sinks. DocumentSink writes each run and paragraph through a cursor, and keeps the
 * last character state and block state it turned into formats so that a repeated state is not
 * converted again. PlainTextSink only appends text and newlines. parseRtf fills the tables while
 * it reads, and the document sink holds a reference to them, so each format is built from the
 * fonts and colours known at that point. Byte input first goes through decode, one code page 1252
 * character per byte.
 */
#include "RtfReader.h"

#include "CodePage1252.h"
#include "RtfParser.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <optional>

namespace {

// A font number missing from the table leaves the family unset, so the document default shows. The
// size is the half-points halved, e.g. 24 gives 12 pt.
QTextCharFormat charFormat(const RtfCharState &c, const RtfTables &tables)
{
    QTextCharFormat f;
    const auto font = tables.fonts.constFind(c.font);
    if (font != tables.fonts.cend())
        f.setFontFamilies(QStringList{*font});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical != 0)
        f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    // QList::value gives an invalid QColor for an index beyond the table, so that index, like 0,
    // leaves the colour unset.
    const QColor foreground = tables.colors.value(c.color);
    if (c.color > 0 && foreground.isValid())
        f.setForeground(foreground);
    const QColor background = tables.colors.value(c.background);
    if (c.background > 0 && background.isValid())
        f.setBackground(background);
    return f;
}

// Positions go from twips to pixels by dividing by 15, e.g. \li720 gives a 48-pixel left margin. A
// negative left or right indent or spacing is dropped.
QTextBlockFormat blockFormat(const RtfParaState &p)
{
    QTextBlockFormat b;
    b.setAlignment(p.alignment);
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const RtfTabStop &t : p.tabs)
            tabs.append(QTextOption::Tab(t.twips / RtfReader::TwipsPerPixel, t.type,
                                         t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        b.setTabPositions(tabs);
    }
    const int left = std::max(0, p.leftIndent);
    if (left)
        b.setLeftMargin(left / RtfReader::TwipsPerPixel);
    if (p.rightIndent > 0)
        b.setRightMargin(p.rightIndent / RtfReader::TwipsPerPixel);
    // A hanging first line may go back to the page margin, not beyond it.
    const int first = std::max(-left, p.firstIndent);
    if (first)
        b.setTextIndent(first / RtfReader::TwipsPerPixel);
    if (p.spaceBefore > 0)
        b.setTopMargin(p.spaceBefore / RtfReader::TwipsPerPixel);
    if (p.spaceAfter > 0)
        b.setBottomMargin(p.spaceAfter / RtfReader::TwipsPerPixel);
    return b;
}

// Holds references to the cursor and the tables, so both must outlive the sink.
class DocumentSink : public RtfSink {
public:
    DocumentSink(QTextCursor &cursor, const RtfTables &tables) : m_cursor(cursor), m_tables(tables) {}
    void text(const QString &text, const RtfCharState &chars) override
    {
        m_cursor.insertText(text, format(chars));
    }
    void paragraph(const RtfParaState &para, const RtfCharState &chars) override
    {
        // The ending block gets its formats before insertBlock, so the new block inherits them.
        finish(para, chars);
        m_cursor.insertBlock();
    }
    void finish(const RtfParaState &para, const RtfCharState &chars) override
    {
        // A new block comes with the formats of the one before: most paragraphs of a
        // report have the same, and are left alone.
        if (!m_blockPara || !(*m_blockPara == para)) {
            m_cursor.setBlockFormat(blockFormat(para));
            m_blockPara = para;
        }
        const QTextCharFormat f = format(chars);
        // The block char format is the format of the paragraph mark, which sets the height of an
        // empty line.
        if (m_cursor.blockCharFormat() != f)
            m_cursor.setBlockCharFormat(f);
    }

private:
    // The format of the last state asked for, made again only when the state changes.
    const QTextCharFormat &format(const RtfCharState &chars)
    {
        // The reference returned stays valid only until the next call.
        if (!m_lastChars || !(*m_lastChars == chars)) {
            m_lastFormat = charFormat(chars, m_tables);
            m_lastChars = chars;
        }
        return m_lastFormat;
    }

    QTextCursor &m_cursor;
    const RtfTables &m_tables;
    std::optional<RtfParaState> m_blockPara;
    std::optional<RtfCharState> m_lastChars;
    QTextCharFormat m_lastFormat;
};

class PlainTextSink : public RtfSink {
public:
    // finish adds nothing, so the last paragraph has no trailing newline, as with the document.
    void text(const QString &text, const RtfCharState &) override { m_text += text; }
    void paragraph(const RtfParaState &, const RtfCharState &) override { m_text += u'\n'; }
    void finish(const RtfParaState &, const RtfCharState &) override {}
    QString result() const
    {
        // As QTextDocument::toPlainText gives it.
        QString s = m_text;
        s.replace(QChar::LineSeparator, u'\n');
        s.replace(QChar::Nbsp, u' ');
        return s;
    }

private:
    QString m_text;
};

} // namespace

void RtfReader::read(QStringView rtf, QTextDocument &document)
{
    // Clears first, because read replaces the whole content instead of appending.
    document.clear();
    // Read as one edit: the view lays the text out once at the end instead of after every
    // paragraph, so a long report takes a time in proportion to its length.
    QTextCursor cursor(&document);
    // The tables start empty; the sink sees them through its reference as parseRtf fills them.
    RtfTables tables;
    DocumentSink sink(cursor, tables);
    cursor.beginEditBlock();
    parseRtf(rtf, sink, tables);
    cursor.endEditBlock();
}

void RtfReader::read(const QByteArray &rtf, QTextDocument &document)
{
    // The decoded QString is a temporary that lives until the end of this statement, which covers
    // the whole call.
    read(QStringView(decode(rtf)), document);
}

void RtfReader::insert(QStringView rtf, QTextCursor &cursor)
{
    // Reading into a scratch document first lets the fragment carry the formats to the target
    // cursor.
    QTextDocument scratch;
    read(rtf, scratch);
    cursor.insertFragment(QTextDocumentFragment(&scratch));
}

QString RtfReader::toPlainText(QStringView rtf)
{
    RtfTables tables;
    PlainTextSink sink;
    parseRtf(rtf, sink, tables);
    return sink.result();
}

QString RtfReader::toPlainText(const QByteArray &rtf)
{
    return toPlainText(QStringView(decode(rtf)));
}

QString RtfReader::decode(const QByteArray &rtf)
{
    QString text;
    text.reserve(rtf.size());
    for (const char byte : rtf) {
        const QChar c = CodePage1252::decode(static_cast<unsigned char>(byte));
        // An undefined byte stays a control character, which the reader drops as text.
        text += c.isNull() ? QChar(char16_t(static_cast<unsigned char>(byte))) : c;
    }
    return text;
}
