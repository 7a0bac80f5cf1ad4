#include "RtfReader.h"

#include "CodePage1252.h"
#include "RtfParser.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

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
    const QColor foreground = tables.colors.value(c.color);
    if (c.color > 0 && foreground.isValid())
        f.setForeground(foreground);
    const QColor background = tables.colors.value(c.background);
    if (c.background > 0 && background.isValid())
        f.setBackground(background);
    return f;
}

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

class DocumentSink : public RtfSink {
public:
    DocumentSink(QTextCursor &cursor, const RtfTables &tables) : m_cursor(cursor), m_tables(tables) {}
    void text(const QString &text, const RtfCharState &chars) override
    {
        m_cursor.insertText(text, charFormat(chars, m_tables));
    }
    void paragraph(const RtfParaState &para, const RtfCharState &chars) override
    {
        finish(para, chars);
        m_cursor.insertBlock();
    }
    void finish(const RtfParaState &para, const RtfCharState &chars) override
    {
        m_cursor.setBlockFormat(blockFormat(para));
        m_cursor.setBlockCharFormat(charFormat(chars, m_tables));
    }

private:
    QTextCursor &m_cursor;
    const RtfTables &m_tables;
};

class PlainTextSink : public RtfSink {
public:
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
    document.clear();
    QTextCursor cursor(&document);
    RtfTables tables;
    DocumentSink sink(cursor, tables);
    parseRtf(rtf, sink, tables);
}

void RtfReader::read(const QByteArray &rtf, QTextDocument &document)
{
    read(QStringView(decode(rtf)), document);
}

void RtfReader::insert(QStringView rtf, QTextCursor &cursor)
{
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
