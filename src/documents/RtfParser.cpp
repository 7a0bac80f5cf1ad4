/*
 * Reads RTF character by character and reports the content to an RtfSink as runs of text, each
 * with its character state, and as paragraph ends with their paragraph and character state;
 * meanwhile it fills the font and colour tables of RtfTables. A stack of RtfGroupState copies the
 * current state on each open brace and drops it on the close, so formats set inside a group end
 * with it. Text is buffered until the character state changes, a paragraph ends or a table begins.
 * Groups deeper than RtfReader::MaxDepth are only counted, and reading stops when the group that
 * began with \rtf closes.
 */
#include "RtfParser.h"

#include "CodePage1252.h"
#include "RtfCharacters.h"
#include "RtfControlWords.h"
#include "RtfReader.h"

#include <algorithm>
#include <limits>

namespace {

// Sizes and positions out of these ranges are clamped: a hostile file must not make the
// text view lay out glyphs a metre high or tab stops kilometres away.
constexpr int MinHalfPoints = 2;    // 1 pt
constexpr int MaxHalfPoints = 3276; // 1638 pt, the largest size word processors offer
constexpr int MaxTwips = 31680;     // 22 inches
// Longer font names are cut at this length.
constexpr int MaxFontNameLength = 256;
constexpr int MaxUnicodeSkip = 16;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// -1 marks a character that is not a hex digit, which ends a \'hh escape.
int hexValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

class RtfParser {
public:
    RtfParser(QStringView input, RtfSink &sink, RtfTables &tables)
        : m_in(input), m_sink(sink), m_tables(tables)
    {
        // This bottom entry is the state outside every group, and closeGroup never removes it.
        m_stack.append(RtfGroupState{});
    }

    void run()
    {
        // m_done stops the loop once the \rtf group has closed, so any trailing input is ignored.
        while (m_pos < m_in.size() && !m_done) {
            const QChar c = m_in[m_pos++];
            if (c == u'{') {
                openGroup();
            } else if (c == u'}') {
                closeGroup();
            } else if (c == u'\\') {
                controlWord();
            } else if (c == u'\r' || c == u'\n') {
                // Line ends in RTF are for its writer's convenience only.
            } else if (c == u'\t') {
                // A raw tab, as some writers leave it: the same as \tab.
                if (!skipFallback())
                    addCodeUnit(u'\t');
            } else if (!skipFallback()) {
                addCodeUnit(c.unicode());
            }
        }
        // A high surrogate still waiting at the end becomes U+FFFD; then the pending text goes out
        // and the sink receives the last paragraph's formats.
        flushHighSurrogate();
        flush();
        m_sink.finish(m_blockPara, m_blockChars);
    }

private:
    RtfGroupState &state() { return m_stack.last(); }
    // Nothing reaches the sink inside an overflowed group or a Skip destination.
    bool skipping() const { return m_overflow > 0 || m_stack.last().destination == RtfDestination::Skip; }

    // Characters standing in for the last \uN, counted by \uc, are dropped; a brace ends them.
    bool skipFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }

    void openGroup()
    {
        m_fallback = 0;
        // Once overflowing, deeper groups are counted and not pushed, so the stack never grows
        // past MaxDepth + 1 entries.
        if (m_overflow > 0 || m_stack.size() > RtfReader::MaxDepth) {
            ++m_overflow;
            return;
        }
        // The new group starts as a copy of its parent, so formats set inside it are undone when
        // it closes.
        m_stack.append(m_stack.last());
    }

    void closeGroup()
    {
        m_fallback = 0;
        // A brace that closes an overflowed group only lowers the count; the stack is touched
        // again once all of them are closed.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() == 1)
            return; // an unbalanced brace: nothing to close
        const RtfDestination closing = m_stack.last().destination;
        // A font-table entry that lacks its ';' is still recorded when its group closes.
        if (closing == RtfDestination::FontTable)
            commitFont();
        // Likewise a last colour without ';' is appended, but only when it set a component.
        if (closing == RtfDestination::ColorTable && m_colorComponents)
            commitColor();
        m_stack.removeLast();
        // m_rtfDepth is the stack size when \rtf was seen, 2 for "{\rtf1 ...}"; popping back to
        // size 1 ends the reading.
        if (m_rtfDepth > 0 && m_stack.size() < m_rtfDepth)
            m_done = true; // the document's own group has closed; what follows is not RTF
    }

    void controlWord()
    {
        if (m_pos >= m_in.size())
            return; // a lone backslash at the end of truncated input
        const QChar first = m_in[m_pos];
        // A non-letter after the backslash makes a control symbol, one character long.
        if (!isAsciiLetter(first)) {
            ++m_pos;
            controlSymbol(first);
            return;
        }
        QString name;
        while (m_pos < m_in.size() && isAsciiLetter(m_in[m_pos])) {
            if (name.size() < 32) // longer names are not RTF's; they stay unknown
                name += m_in[m_pos];
            ++m_pos;
        }
        bool hasParameter = false;
        qint64 value = 0;
        bool negative = false;
        // A '-' is taken as a sign only when a digit follows it; otherwise it stays in the input
        // to be read as text.
        if (m_pos + 1 < m_in.size() && m_in[m_pos] == u'-' && isAsciiDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isAsciiDigit(m_in[m_pos])) {
            hasParameter = true;
            // Saturate: a parameter of a hundred digits is still just "very large".
            value = std::min<qint64>(value * 10 + (m_in[m_pos].unicode() - u'0'), qint64(1) << 32);
            ++m_pos;
        }
        if (m_pos < m_in.size() && m_in[m_pos] == u' ')
            ++m_pos; // the delimiter belongs to the control word
        const qint64 signedValue = negative ? -value : value;
        // A saturated value is clamped into int, so \fs99999999999 becomes 4294967296 and then
        // 2147483647; the parameter is 0 when there are no digits.
        const int parameter = int(std::clamp<qint64>(signedValue, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
        const RtfControlWord *found = findRtfControlWord(name);
        if (!found) {
            skipFallback();
            return;
        }
        // \bin is honoured even inside skipped or overflowed groups, since its data could
        // otherwise be read as braces and control words.
        if (found->word == RtfWord::Binary) {
            // Raw data of the given length follows and may hold any byte, braces included.
            const qsizetype length = hasParameter ? std::max<qint64>(0, signedValue) : 0;
            // Never skips past the end of the input; a \bin without a parameter, or with a
            // negative one, skips nothing.
            m_pos += std::min<qsizetype>(length, m_in.size() - m_pos);
            skipFallback();
            return;
        }
        if (skipFallback())
            return;
        // Inside overflowed groups words have no effect; only \bin is still honoured above.
        if (m_overflow > 0)
            return;
        handleWord(*found, hasParameter, parameter);
    }

    void controlSymbol(QChar c)
    {
        // \'hh: up to two hex digits form a byte decoded through CodePage1252; "\'4" followed by a
        // non-hex character uses that one digit alone.
        if (c == u'\'') {
            int byte = 0;
            int digits = 0;
            while (digits < 2 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0) {
                byte = byte * 16 + hexValue(m_in[m_pos]);
                ++m_pos;
                ++digits;
            }
            if (skipFallback() || digits == 0)
                return;
            const QChar decoded = CodePage1252::decode(static_cast<unsigned char>(byte));
            // A byte the code page leaves undefined, a null QChar, adds nothing.
            if (!decoded.isNull())
                addCodeUnit(decoded.unicode());
            return;
        }
        if (skipFallback())
            return;
        switch (c.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            addCodeUnit(c.unicode());
            break;
        case u'~':
            addCodeUnit(QChar::Nbsp);
            break;
        case u'-':
            addCodeUnit(QChar::SoftHyphen);
            break;
        case u'_':
            addCodeUnit(0x2011); // non-breaking hyphen
            break;
        // A backslash before a raw line end ends a paragraph, as \par does.
        case u'\r':
        case u'\n':
            paragraph();
            break;
        case u'*':
            // {\* ...}: a destination this reader does not know, to be skipped whole.
            if (m_stack.size() > 1 && m_overflow == 0)
                state().destination = RtfDestination::Skip;
            break;
        default:
            break; // \| \: and the like carry nothing for this document
        }
    }

    void handleWord(const RtfControlWord &info, bool hasParameter, int parameter)
    {
        RtfGroupState &s = state();
        // In a skipped group only its nesting matters.
        if (s.destination == RtfDestination::Skip)
            return;
        // A toggle without a parameter, or with a non-zero one, turns the format on: \b and \b1
        // set bold, \b0 clears it.
        const bool on = !hasParameter || parameter != 0;
        RtfCharState &c = s.chars;
        RtfParaState &p = s.para;
        // Computed once for the indent and spacing words: \li99999 becomes 31680.
        const int twips = std::clamp(parameter, -MaxTwips, MaxTwips);
        switch (info.word) {
        case RtfWord::Rtf:
            // Only the first \rtf fixes the document's depth.
            if (m_rtfDepth == 0)
                m_rtfDepth = int(m_stack.size());
            break;
        case RtfWord::FontTable:
            flush(); // text read so far takes the tables as they stood when it was read
            s.destination = RtfDestination::FontTable;
            m_fontNumber = -1;
            m_fontName.clear();
            break;
        case RtfWord::ColorTable:
            flush();
            s.destination = RtfDestination::ColorTable;
            // A second colour table replaces the first.
            m_tables.colors.clear();
            resetColor();
            break;
        case RtfWord::SkipDestination:
            // At the outermost level the state would never be popped, so the word is ignored
            // there.
            if (m_stack.size() > 1)
                s.destination = RtfDestination::Skip;
            break;
        case RtfWord::Plain:
            // \plain resets every character property, then restores the \deff font.
            c = RtfCharState{};
            c.font = m_defaultFont;
            break;
        case RtfWord::Bold:
            c.bold = on;
            break;
        case RtfWord::Italic:
            c.italic = on;
            break;
        case RtfWord::Underline:
            c.underline = on;
            break;
        case RtfWord::UnderlineNone:
            c.underline = false;
            break;
        case RtfWord::Strike:
        case RtfWord::StrikeDouble:
            c.strike = on;
            break;
        case RtfWord::Hidden:
            c.hidden = on;
            break;
        case RtfWord::Font:
            // In the font table, \fN starts a new entry, and the previous entry is recorded first
            // if it has a name.
            if (s.destination == RtfDestination::FontTable) {
                commitFont();
                m_fontNumber = parameter;
            } else if (hasParameter) {
                c.font = parameter;
            }
            break;
        case RtfWord::FontSize:
            // \fs0 and negative sizes are ignored; \fs1 clamps to 2 half-points, and \fs24 is 12
            // points.
            if (hasParameter && parameter > 0)
                c.halfPoints = std::clamp(parameter, MinHalfPoints, MaxHalfPoints);
            break;
        case RtfWord::Color:
            // Negative colour indexes read as 0.
            c.color = std::max(0, parameter);
            break;
        case RtfWord::Background:
            c.background = std::max(0, parameter);
            break;
        case RtfWord::Super:
            c.vertical = on ? 1 : 0;
            break;
        case RtfWord::Sub:
            c.vertical = on ? -1 : 0;
            break;
        case RtfWord::NoSuperSub:
            c.vertical = 0;
            break;
        case RtfWord::Pard:
            // \pard resets the whole paragraph state, its tab stops included.
            p = RtfParaState{};
            break;
        case RtfWord::AlignLeft:
            p.alignment = Qt::AlignLeft;
            break;
        case RtfWord::AlignCenter:
            p.alignment = Qt::AlignHCenter;
            break;
        case RtfWord::AlignRight:
            p.alignment = Qt::AlignRight;
            break;
        case RtfWord::AlignJustify:
            p.alignment = Qt::AlignJustify;
            break;
        case RtfWord::TabPosition:
        case RtfWord::BarTab:
            // A tab kind word such as \tqr applies to the next \tx only, which then resets it to
            // left, even a \tx without a parameter that adds no stop; \tb always adds a left tab.
            if (hasParameter)
                addTab(p, std::clamp(parameter, 0, MaxTwips),
                       info.word == RtfWord::BarTab ? QTextOption::LeftTab : p.nextTabType);
            p.nextTabType = QTextOption::LeftTab;
            break;
        case RtfWord::TabRight:
            p.nextTabType = QTextOption::RightTab;
            break;
        case RtfWord::TabCenter:
            p.nextTabType = QTextOption::CenterTab;
            break;
        case RtfWord::TabDecimal:
            p.nextTabType = QTextOption::DelimiterTab;
            break;
        case RtfWord::LeftIndent:
            p.leftIndent = twips;
            break;
        case RtfWord::RightIndent:
            p.rightIndent = twips;
            break;
        case RtfWord::FirstIndent:
            p.firstIndent = twips;
            break;
        case RtfWord::SpaceBefore:
            p.spaceBefore = twips;
            break;
        case RtfWord::SpaceAfter:
            p.spaceAfter = twips;
            break;
        case RtfWord::Par:
            paragraph();
            break;
        case RtfWord::Line:
            addCodeUnit(QChar::LineSeparator);
            break;
        case RtfWord::Tab:
        case RtfWord::Cell:
            addCodeUnit(u'\t');
            break;
        case RtfWord::Character:
            addCodeUnit(info.character);
            break;
        case RtfWord::Unicode: {
            // Signed 16-bit by the format's rule; some writers give the code point itself.
            if (!hasParameter)
                break; // "\u" alone names no character
            qint64 code = parameter;
            if (code < 0)
                code += 65536;
            if (code < 0 || code > 0x10FFFF) {
                addCodeUnit(QChar::ReplacementCharacter);
            } else if (code > 0xFFFF) {
                addCodeUnit(QChar::highSurrogate(char32_t(code)));
                addCodeUnit(QChar::lowSurrogate(char32_t(code)));
            } else {
                addCodeUnit(char16_t(code));
            }
            m_fallback = s.unicodeSkip;
            break;
        }
        case RtfWord::UnicodeSkip:
            s.unicodeSkip = std::clamp(parameter, 0, MaxUnicodeSkip);
            break;
        case RtfWord::DefaultFont:
            m_defaultFont = parameter;
            // Stack size 2 is the \rtf group's level; deeper groups keep the font they have.
            if (m_stack.size() <= 2) // the document's own group: its text starts in that font
                c.font = parameter;
            break;
        case RtfWord::Red:
        case RtfWord::Green:
        case RtfWord::Blue:
            // Outside a colour table these words do nothing.
            if (s.destination == RtfDestination::ColorTable) {
                const int v = std::clamp(parameter, 0, 255);
                if (info.word == RtfWord::Red)
                    m_red = v;
                else if (info.word == RtfWord::Green)
                    m_green = v;
                else
                    m_blue = v;
                m_colorComponents = true;
            }
            break;
        case RtfWord::Binary:
            break; // handled while reading the word
        }
        // The last paragraph has no \par to fix its formats: it takes them as they stand
        // after the last text or format change in it.
        if (s.destination == RtfDestination::Text && info.word != RtfWord::Par) {
            m_blockPara = s.para;
            m_blockChars = s.chars;
        }
    }

    // Keeps the tab stops sorted by position: a stop at a position already held only changes its
    // kind, and once RtfReader::MaxTabStops are held new positions are dropped.
    static void addTab(RtfParaState &p, int twips, QTextOption::TabType type)
    {
        auto at = std::lower_bound(p.tabs.begin(), p.tabs.end(), twips,
                                   [](const RtfTabStop &t, int position) { return t.twips < position; });
        if (at != p.tabs.end() && at->twips == twips) {
            at->type = type;
            return;
        }
        if (p.tabs.size() >= RtfReader::MaxTabStops)
            return;
        p.tabs.insert(at, RtfTabStop{twips, type});
    }

    // One UTF-16 code unit of text, from whatever spelled it.
    void addCodeUnit(char16_t u)
    {
        // A high surrogate waits for its low half; a second high surrogate first turns the waiting
        // one into U+FFFD.
        if (QChar::isHighSurrogate(u)) {
            flushHighSurrogate();
            m_highSurrogate = u;
            return;
        }
        if (QChar::isLowSurrogate(u)) {
            if (m_highSurrogate) {
                const char16_t high = m_highSurrogate;
                m_highSurrogate = 0;
                addText(high);
                addText(u);
            } else {
                // A low surrogate with no high one before it becomes U+FFFD.
                addText(QChar::ReplacementCharacter);
            }
            return;
        }
        flushHighSurrogate();
        addText(u);
    }

    void flushHighSurrogate()
    {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            addText(QChar::ReplacementCharacter);
        }
    }

    void addText(char16_t u)
    {
        if (skipping())
            return;
        RtfGroupState &s = state();
        if (s.destination == RtfDestination::FontTable) {
            // In the font table, text is the font name and ';' ends an entry; control and
            // separator characters are left out of the name.
            if (u == u';')
                commitFont();
            else if (m_fontName.size() < MaxFontNameLength && u >= 0x20 && !isDroppedFromRtfText(u) &&
                     u != QChar::LineSeparator && u != QChar::ParagraphSeparator)
                m_fontName += QChar(u);
            return;
        }
        if (s.destination == RtfDestination::ColorTable) {
            // In the colour table only ';' matters: it appends the colour read, or an invalid
            // QColor for an entry that set no component.
            if (u == u';')
                commitColor();
            return;
        }
        // Hidden text is dropped.
        if (s.chars.hidden)
            return;
        if (u == QChar::ParagraphSeparator) {
            paragraph();
            return;
        }
        if (isDroppedFromRtfText(u))
            return;
        // A change of character state closes the pending run, so each run sent to the sink has one
        // format.
        if (!m_pending.isEmpty() && !(m_pendingChars == s.chars))
            flush();
        if (m_pending.isEmpty())
            m_pendingChars = s.chars;
        m_pending += QChar(u);
        m_blockPara = s.para;
        m_blockChars = s.chars;
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_sink.text(m_pending, m_pendingChars);
        m_pending.clear();
    }

    void paragraph()
    {
        // Paragraph ends inside the tables or inside skipped groups are ignored.
        if (skipping() || state().destination != RtfDestination::Text)
            return;
        // Pending text, and a waiting high surrogate as U+FFFD, go out before the paragraph end so
        // their order is kept.
        flushHighSurrogate();
        flush();
        m_sink.paragraph(state().para, state().chars);
        m_blockPara = state().para;
        m_blockChars = state().chars;
    }

    void commitFont()
    {
        const QString name = m_fontName.trimmed();
        // Entries without a number or with a blank name are dropped; a repeated number replaces
        // the earlier name.
        if (m_fontNumber >= 0 && !name.isEmpty())
            m_tables.fonts.insert(m_fontNumber, name);
        m_fontName.clear();
    }

    void resetColor()
    {
        m_red = m_green = m_blue = 0;
        m_colorComponents = false;
    }

    void commitColor()
    {
        m_tables.colors.append(m_colorComponents ? QColor(m_red, m_green, m_blue) : QColor());
        resetColor();
    }

    QStringView m_in;
    qsizetype m_pos = 0;
    RtfSink &m_sink;
    RtfTables &m_tables;
    QList<RtfGroupState> m_stack; // the last is the current group; the first the state outside all
    int m_overflow = 0;           // groups opened beyond the depth limit, skipped whole
    int m_rtfDepth = 0;           // depth of the group that began with \rtf, once seen
    bool m_done = false;
    int m_fallback = 0;
    // A high surrogate waiting for its low half, or 0 when none waits.
    char16_t m_highSurrogate = 0;
    // The \deff font, -1 until it is seen; \plain restores it.
    int m_defaultFont = -1;

    // Text not yet sent to the sink, all of it in the format held by m_pendingChars.
    QString m_pending;
    RtfCharState m_pendingChars;
    RtfParaState m_blockPara; // formats of the paragraph being read, as of its last text or change
    RtfCharState m_blockChars;

    // The number of the font-table entry being read, -1 before its \f.
    int m_fontNumber = -1;
    QString m_fontName;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    // Whether the colour entry being read has set any component.
    bool m_colorComponents = false;
};

} // namespace

void parseRtf(QStringView input, RtfSink &sink, RtfTables &tables)
{
    // One parser per call; the sink and the tables are filled as it reads.
    RtfParser(input, sink, tables).run();
}
