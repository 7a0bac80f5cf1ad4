/*
 * Turns a QTextDocument into RTF text with code page 1252 characters. Writer walks the blocks and
 * their fragments once and builds the body first. While it does so, runFormat fills the font and
 * colour tables through fontIndex and colorIndex. The header and tables are then put in front of
 * the body. The formats of each run are resolved against the document's default font into a
 * complete control string, which is written only when it differs from the previous run's in the
 * same block. Text goes through escape, which turns backslashes, braces, tabs, line separators and
 * non-1252 characters into control words.
 */
#include "RtfWriter.h"

#include "CodePage1252.h"
#include "RtfCharacters.h"
#include "RtfReader.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// Pixels times 15, rounded, e.g. 48 px gives 720 twips.
int toTwips(qreal pixels)
{
    return int(std::lround(pixels * RtfReader::TwipsPerPixel));
}

// The formats of a run, resolved against the document's default font where the run
// leaves one unset, as the text view shows it.
struct RunFormat {
    QString family;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;
    QColor foreground; // invalid: automatic
    QColor background; // invalid: none
};

// The size is taken from the run's point size, then its pixel size, then the default font's point
// size, then its pixel size, and finally 12 pt. Pixels are multiplied by 0.75, since a 1/96-inch
// pixel is 0.75 pt. The result is clamped to 2..3276 half-points, e.g. 10.3 pt gives lround(20.6)
// = 21.
RunFormat resolve(const QTextCharFormat &f, const QFont &defaultFont)
{
    RunFormat r;
    const QStringList families = f.fontFamilies().toStringList();
    r.family = !families.isEmpty() && !families.first().isEmpty() ? families.first() : defaultFont.family();

    double points = 0;
    if (f.hasProperty(QTextFormat::FontPointSize))
        points = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize))
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    else if (defaultFont.pointSizeF() > 0)
        points = defaultFont.pointSizeF();
    else if (defaultFont.pixelSize() > 0)
        points = defaultFont.pixelSize() * 0.75;
    if (!(points > 0))
        points = 12;
    r.halfPoints = int(std::clamp<long>(std::lround(points * 2), 2, 3276));

    // RTF has only \b, so DemiBold or any heavier weight counts as bold.
    r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : defaultFont.bold();
    r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultFont.italic();
    // An underline style takes precedence over the older underline flag. A spell-check underline
    // is not written as an underline.
    if (f.hasProperty(QTextFormat::TextUnderlineStyle))
        r.underline = f.underlineStyle() != QTextCharFormat::NoUnderline &&
                      f.underlineStyle() != QTextCharFormat::SpellCheckUnderline;
    else if (f.hasProperty(QTextFormat::FontUnderline))
        r.underline = f.boolProperty(QTextFormat::FontUnderline);
    else
        r.underline = defaultFont.underline();
    r.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : defaultFont.strikeOut();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        r.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        r.vertical = -1;
    // A foreground with no brush stays invalid, so the run keeps the automatic colour.
    if (f.foreground().style() != Qt::NoBrush)
        r.foreground = f.foreground().color();
    // A transparent background is no highlight.
    if (f.background().style() != Qt::NoBrush && f.background().color().alpha() > 0)
        r.background = f.background().color();
    return r;
}

class Writer {
public:
    explicit Writer(const QTextDocument &document)
        : m_document(document), m_defaultFont(document.defaultFont())
    {
        // Font 0 is the document's own, so that \plain and \deff0 mean something sensible.
        fontIndex(m_defaultFont.family());
    }

    QString write()
    {
        // The tables come first in the file, so collect them before writing the body.
        QString body;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            body += paragraphFormat(block.blockFormat());
            QString current;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Image fragments are skipped, so their object characters never reach the file.
                if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                    continue;
                const QString props = runFormat(fragment.charFormat());
                // current is reset for each block, so every block writes its first run's formats.
                // The space ends the last control word before the text.
                if (props != current) {
                    body += props + u' ';
                    current = props;
                }
                body += escape(fragment.text());
            }
            // \par goes only between blocks; the last paragraph gets no mark of its own.
            if (block.next().isValid()) {
                // An empty line keeps the size of its own paragraph mark.
                if (block.length() <= 1)
                    body += runFormat(block.charFormat());
                body += QStringLiteral("\\par\r\n");
            }
        }

        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(escape(fontName(m_fonts.at(i))));
        // The colour table opens with an empty entry, the automatic colour, which is why
        // colorIndex adds 1.
        out += QStringLiteral("}\r\n{\\colortbl ;");
        for (const QColor &c : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out += QStringLiteral("}\r\n");
        out += body;
        out += QStringLiteral("}\r\n");
        return out;
    }

private:
    // Strips semicolons, control characters and separators. If nothing printable is left, the name
    // becomes "Arial".
    static QString fontName(const QString &family)
    {
        // The table ends a name at ";"; a name holds no tab, break or control character.
        QString name;
        for (const QChar c : family)
            if (c != u';' && c.unicode() >= 0x20 && !isDroppedFromRtfText(c.unicode()) &&
                c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
                name += c;
        return name.trimmed().isEmpty() ? QStringLiteral("Arial") : name.trimmed();
    }

    // Families are compared after cleaning, so two that differ only in dropped characters share
    // one entry. The index is the \f number.
    int fontIndex(const QString &family)
    {
        const QString name = fontName(family);
        qsizetype i = m_fonts.indexOf(name);
        if (i < 0) {
            i = m_fonts.size();
            m_fonts.append(name);
        }
        return int(i);
    }

    // Alpha is dropped, so two colours with the same RGB share one entry. The first colour added
    // gets \cf1.
    int colorIndex(const QColor &color)
    {
        const QColor opaque(color.red(), color.green(), color.blue());
        qsizetype i = m_colors.indexOf(opaque);
        if (i < 0) {
            i = m_colors.size();
            m_colors.append(opaque);
        }
        return int(i) + 1; // entry 0 is the automatic colour
    }

    QString runFormat(const QTextCharFormat &format)
    {
        const RunFormat r = resolve(format, m_defaultFont);
        // \plain resets every character format, so each run states all of its formats and nothing
        // carries over from the run before.
        QString s = QStringLiteral("\\plain\\f%1\\fs%2").arg(fontIndex(r.family)).arg(r.halfPoints);
        if (r.bold)
            s += QStringLiteral("\\b");
        if (r.italic)
            s += QStringLiteral("\\i");
        if (r.underline)
            s += QStringLiteral("\\ul");
        if (r.strike)
            s += QStringLiteral("\\strike");
        if (r.vertical > 0)
            s += QStringLiteral("\\super");
        else if (r.vertical < 0)
            s += QStringLiteral("\\sub");
        if (r.foreground.isValid())
            s += QStringLiteral("\\cf%1").arg(colorIndex(r.foreground));
        if (r.background.isValid())
            s += QStringLiteral("\\highlight%1").arg(colorIndex(r.background));
        return s;
    }

    static QString paragraphFormat(const QTextBlockFormat &b)
    {
        QString s = QStringLiteral("\\pard");
        // Justify is tested before centre and right. Left, or no horizontal flag at all, is
        // written as \ql.
        const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignJustify)
            s += QStringLiteral("\\qj");
        else if (h & Qt::AlignHCenter)
            s += QStringLiteral("\\qc");
        else if (h & Qt::AlignRight)
            s += QStringLiteral("\\qr");
        else
            s += QStringLiteral("\\ql");
        // A value that rounds to zero is left out. A negative one is written with its sign, e.g.
        // \fi-360.
        auto twips = [&s](const char *word, qreal pixels) {
            const int t = toTwips(pixels);
            if (t != 0)
                s += QStringLiteral("\\%1%2").arg(QLatin1String(word)).arg(t);
        };
        twips("li", b.leftMargin());
        twips("ri", b.rightMargin());
        twips("fi", b.textIndent());
        twips("sb", b.topMargin());
        twips("sa", b.bottomMargin());
        // The type word comes before \tx because the reader keeps it for the next \tx. A left tab
        // has no word, and a negative position becomes 0.
        for (const QTextOption::Tab &tab : b.tabPositions()) {
            switch (tab.type) {
            case QTextOption::RightTab:
                s += QStringLiteral("\\tqr");
                break;
            case QTextOption::CenterTab:
                s += QStringLiteral("\\tqc");
                break;
            case QTextOption::DelimiterTab:
                s += QStringLiteral("\\tqdec");
                break;
            case QTextOption::LeftTab:
                break;
            }
            s += QStringLiteral("\\tx%1").arg(std::max(0, toTwips(tab.position)));
        }
        return s;
    }

    static QString escape(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += u'\\';
                out += c;
            } else if (u == u'\t') {
                out += QStringLiteral("\\tab ");
            } else if (u == QChar::LineSeparator) {
                out += QStringLiteral("\\line ");
            } else if (isDroppedFromRtfText(u) || u == QChar::ParagraphSeparator) {
                // No text; a paragraph separator never stands inside a paragraph's text.
            } else if (u < 0x7F) {
                out += c;
            } else if (const int byte = CodePage1252::encode(c); byte >= 0) {
                // The byte is written as two lowercase hex digits after \', e.g. 0xE9 gives \'e9.
                out += QStringLiteral("\\'%1").arg(byte, 2, 16, QLatin1Char('0'));
            } else {
                // Signed 16-bit by the format's rule; each half of a surrogate pair alike.
                out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            }
        }
        return out;
    }

    const QTextDocument &m_document;
    const QFont m_defaultFont;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

QString RtfWriter::write(const QTextDocument &document)
{
    return Writer(document).write();
}
