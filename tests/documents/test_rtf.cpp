/*
 * Tests the RTF writer and reader against each other and against RTF as other writers produce it.
 * describe flattens a document into a string of paragraph alignments, tab stops, indents and
 * formatted runs, so two documents are compared through that string. fillSample builds a document
 * with every format the report and the notes use. Round-trip tests write a document, read it back
 * and compare descriptions and plain text. Reader tests feed hand-written or hostile RTF and check
 * the text, the formats and the caps on depth, sizes and tab stops, and the last tests check how
 * RichText tells RTF from plain stored text.
 */
#include "RichText.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// A document as the tests compare it: per paragraph its alignment and tab stops, then
// each run of text with the formats this reader and writer keep.
QString describe(const QTextDocument &document)
{
    // Each paragraph becomes one line. It starts with the horizontal alignment in brackets, then
    // each tab as its QTextOption::TabType number and position, then the indent as left margin
    // over first-line indent. Each fragment follows in braces with its first family, point size
    // and set flags. A run with no family prints an empty name, as in "{ 12:a}".
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
        out += QStringLiteral("[%1").arg(h == Qt::AlignHCenter   ? "centre"
                                         : h == Qt::AlignRight   ? "right"
                                         : h == Qt::AlignJustify ? "justify"
                                                                 : "left");
        for (const QTextOption::Tab &t : b.tabPositions())
            out += QStringLiteral(" tab%1@%2").arg(int(t.type)).arg(t.position);
        if (b.leftMargin() != 0 || b.textIndent() != 0)
            out += QStringLiteral(" indent %1/%2").arg(b.leftMargin()).arg(b.textIndent());
        out += u']';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            out += QStringLiteral("{%1 %2").arg(families.value(0)).arg(f.fontPointSize());
            // Weights from DemiBold up are all printed as bold.
            if (f.fontWeight() >= QFont::DemiBold)
                out += QStringLiteral(" bold");
            if (f.fontItalic())
                out += QStringLiteral(" italic");
            if (f.fontUnderline())
                out += QStringLiteral(" underline");
            if (f.fontStrikeOut())
                out += QStringLiteral(" strike");
            // A colour is printed only when a brush is set, so a run with no foreground differs
            // from one that is explicitly black.
            if (f.foreground().style() != Qt::NoBrush)
                out += u' ' + f.foreground().color().name();
            if (f.background().style() != Qt::NoBrush)
                out += QStringLiteral(" on ") + f.background().color().name();
            out += QStringLiteral(":") + it.fragment().text() + u'}';
        }
        out += u'\n';
    }
    return out;
}

QTextCharFormat font(const QString &family, double points)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    return f;
}

// Reads RTF into a fresh document and writes it back with this program's writer.
QString roundTrip(const QString &rtf)
{
    QTextDocument document;
    RtfReader::read(QStringView(rtf), document);
    return RtfWriter::write(document);
}

// A document with every format the report and the notes use.
void fillSample(QTextDocument &document)
{
    QTextCursor c(&document);
    QTextBlockFormat tabs;
    // The stops at 100 and 101 lie one pixel apart. The right and centre stops check that tab
    // types survive.
    tabs.setTabPositions(
        {QTextOption::Tab(100, QTextOption::LeftTab), QTextOption::Tab(101, QTextOption::LeftTab),
         QTextOption::Tab(250, QTextOption::RightTab), QTextOption::Tab(400, QTextOption::CenterTab)});
    c.setBlockFormat(tabs);
    const QTextCharFormat plain = font(QStringLiteral("Liberation Sans"), 10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Sig. Rossi Mario\t"), plain);
    c.insertText(QStringLiteral("| calendario\tposologia\tdose in mg |"), bold);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    QTextCharFormat italicRed = font(QStringLiteral("Liberation Serif"), 14);
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(255, 0, 0));
    // Accented letters, the euro sign and, in the next runs, braces, backslashes, typographic
    // quotes and a character outside the Basic Multilingual Plane all exercise the writer's
    // escapes.
    c.insertText(QStringLiteral("città, perché: 25 €"), italicRed);
    QTextCharFormat underlined = plain;
    underlined.setFontUnderline(true);
    underlined.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral(" {graffe} e \\barre\\ "), underlined);
    QTextCharFormat struck = plain;
    struck.setFontStrikeOut(true);
    struck.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral("“virgolette” – Ω ✓ 😀"), struck);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    // A line separator inside a paragraph, which must come back as a separator and not as a
    // paragraph break.
    c.insertText(QStringLiteral("prima riga") + QChar(QChar::LineSeparator) + QStringLiteral("seconda riga"),
                 plain);

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setLeftMargin(40);
    // A negative first-line indent under a left margin: the hanging indent must come back with its
    // sign.
    justified.setTextIndent(-20);
    c.insertBlock(justified);
    c.insertText(QStringLiteral("prossimo controllo: 12/03/2024"), bold);

    // Block 4 stays empty but takes a 20-point character format. The EmptyLines test reads this
    // size back from the paragraph mark alone.
    c.insertBlock(QTextBlockFormat(), font(QStringLiteral("Liberation Sans"), 20));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("firma del medico"), plain);
}

TEST(RtfRoundTrip, KeepsTextAndFormats)
{
    QTextDocument original;
    fillSample(original);
    const QString rtf = RtfWriter::write(original);

    QTextDocument back;
    RtfReader::read(QStringView(rtf), back);
    EXPECT_EQ(describe(back).toStdString(), describe(original).toStdString());
    EXPECT_EQ(back.toPlainText(), original.toPlainText());

    // The second generation writes exactly what the first did.
    EXPECT_EQ(RtfWriter::write(back), rtf);
}

TEST(RtfRoundTrip, EmptyLinesKeepTheSizeOfTheirParagraphMark)
{
    QTextDocument original;
    fillSample(original);
    QTextDocument back;
    RtfReader::read(QStringView(RtfWriter::write(original)), back);
    // findBlockByNumber(4) is fillSample's empty 20-point block, and its length of 1 is only the
    // block separator.
    const QTextBlock empty = back.findBlockByNumber(4);
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(empty.length(), 1);
    EXPECT_EQ(empty.charFormat().fontPointSize(), 20);
}

TEST(RtfRoundTrip, BytesOfAFileAreAscii)
{
    QTextDocument original;
    fillSample(original);
    const QString rtf = RtfWriter::write(original);
    // Every written character is below 0x80, so toLatin1 loses nothing. The byte overload of read
    // can then be checked against the same description.
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << rtf.toStdString();

    QTextDocument fromBytes;
    RtfReader::read(rtf.toLatin1(), fromBytes);
    EXPECT_EQ(describe(fromBytes).toStdString(), describe(original).toStdString());
}

TEST(RtfRoundTrip, ReportLayoutSurvivesStorage)
{
    // The report as the text view lays it out: the report font everywhere, four tab stops
    // in pixels, the header row bold for its 35 characters.
    QTextDocument report;
    QTextCursor c(&report);
    QTextCharFormat reportFont = font(QStringLiteral("Arial"), 11);
    reportFont.setFontUnderline(true);
    c.insertText(
        QStringLiteral("Velk - referto\r\n| calendario\tposologia\tdose in mg |\rlun 4 mar\t1 comp.\t5 mg\r"),
        reportFont);
    QTextCursor all(&report);
    all.select(QTextCursor::Document);
    QTextBlockFormat tabs;
    tabs.setTabPositions(
        {QTextOption::Tab(60, QTextOption::LeftTab), QTextOption::Tab(180, QTextOption::LeftTab),
         QTextOption::Tab(300, QTextOption::LeftTab), QTextOption::Tab(420, QTextOption::LeftTab)});
    all.mergeBlockFormat(tabs);
    QTextCursor first(&report);
    // Only the first block loses its underline, as a presented report's first line does.
    first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat noUnderline;
    noUnderline.setFontUnderline(false);
    first.mergeCharFormat(noUnderline);
    // The header row starts two characters before "calendario", at "| ", and runs 35 characters to
    // its closing " |".
    const int start = report.toPlainText().indexOf(QStringLiteral("calendario")) - 2;
    QTextCursor header(&report);
    header.setPosition(start);
    header.setPosition(start + 35, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    header.mergeCharFormat(bold);

    const QString rtf = RtfWriter::write(report);
    // Pixels become twips at 15 per pixel, so 60, 180, 300 and 420 give 900, 2700, 4500 and 6300.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\tx900\\tx2700\\tx4500\\tx6300"))) << rtf.toStdString();
    QTextDocument back;
    RtfReader::read(QStringView(rtf), back);
    EXPECT_EQ(describe(back).toStdString(), describe(report).toStdString());
    // Block 1 is the header row, and its first fragment must be exactly the 35 bold characters.
    const QTextBlock row = back.findBlockByNumber(1);
    auto it = row.begin();
    ASSERT_FALSE(it.atEnd());
    EXPECT_EQ(it.fragment().text(), QStringLiteral("| calendario\tposologia\tdose in mg |"));
    EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(back.begin().begin().fragment().charFormat().fontUnderline());
}

struct Sample {
    const char *what;
    const char *rtf;
    const char *text;
};

TEST(RtfReader, ReadsWhatOtherWritersProduce)
{
    const Sample samples[] = {
        {"code page 1252 and unicode with fallback",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}\f0\fs20 citt\'e0 \u8364? \'80 x})",
         "città € € x"},
        {"a two-byte fallback under \\uc2, and \\uc0", R"({\rtf1 {\uc2 a\u8220\'93\'94b}\uc0 \u8221 c})",
         "a“b”c"},
        {"the fallback ends at a brace", R"({\rtf1 {\uc3\u937 x}yz})", "Ωyz"},
        {"a supplementary character in two halves", R"({\rtf1 \u-10179?\u-8704?!})", "😀!"},
        {"a supplementary character given whole", R"({\rtf1 \u128512?!})", "😀!"},
        {"escapes", R"({\rtf1 \{a\}\\b})", "{a}\\b"},
        {"tabs, lines and paragraphs", "{\\rtf1 a\\tab b\\line c\\par d\tplain}", "a\tb\nc\nd\tplain"},
        {"line ends in the file mean nothing", "{\\rtf1 a\r\nb\\par\r\nc}", "ab\nc"},
        {"a backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        {"unknown destinations are skipped", R"({\rtf1 {\*\generator Riched20;}{\*\unknown {nested} x}a})",
         "a"},
        {"style sheets, pictures and info are skipped",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\pict\wmetafile8 0a0b}a})", "a"},
        {"a field shows its result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"binary data may hold braces", "{\\rtf1 a{\\*\\blob\\bin3 }}{}b}", "ab"},
        {"hidden text is left out", R"({\rtf1 a{\v hidden}b})", "ab"},
        {"symbols", R"({\rtf1 \lquote x\rquote  \endash\emdash\bullet a\~b})", "‘x’ –—•a b"},
        {"unknown control words are ignored with their delimiter", R"({\rtf1 \foo12 a\bar-3 b})", "ab"},
        {"nothing after the document's closing brace", R"({\rtf1 a}trailing)", "a"},
    };
    for (const Sample &s : samples) {
        const QString rtf = QString::fromUtf8(s.rtf);
        QTextDocument document;
        RtfReader::read(QStringView(rtf), document);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(s.text)) << s.what;
        // toPlainText, which reads RTF straight to text, must agree with a full read into a
        // document for every sample.
        EXPECT_EQ(RtfReader::toPlainText(QStringView(rtf)), document.toPlainText()) << s.what;
    }
}

TEST(RtfReader, ReadsFormatsAsWritten)
{
    const QString rtf = QStringLiteral(
        R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial{\*\falt Helvetica};}})"
        R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
        R"(\pard\qc\tqr\tx2880\tx4320\fs28 A{\b B\i C}{\ul D\ulnone E}{\strike F}\cf1 G\cf0 H{\f0\highlight2 I}\par)"
        R"(\pard\plain J\par)"
        R"(\pard\qr\li720\fi-360 K\par)"
        R"(\pard\qj L})");
    // Colour table entry 0 is empty, so \cf1 is red and \highlight2 is green, and \cf0 clears the
    // foreground, as the uncoloured H shows. \deff1 makes Arial the default. In the second
    // paragraph \plain returns the size to 12, while \pard drops the centring and the tabs.
    QTextDocument document;
    RtfReader::read(QStringView(rtf), document);
    // Worked conversions: \fs28 is in half points, giving 14. \tx2880 and \tx4320 are twips,
    // giving 192 and 288 pixels, and \li720 and \fi-360 give 48 and -24. \tqr makes the first stop
    // a right tab (type 1), and the second stays left (0).
    EXPECT_EQ(describe(document).toStdString(),
              "[centre tab1@192 tab0@288]{Arial 14:A}{Arial 14 bold:B}{Arial 14 bold italic:C}"
              "{Arial 14 underline:D}{Arial 14:E}{Arial 14 strike:F}{Arial 14 #ff0000:G}{Arial 14:H}"
              "{Times New Roman 14 on #008000:I}\n"
              "[left]{Arial 12:J}\n"
              "[right indent 48/-24]{Arial 12:K}\n"
              "[justify]{Arial 12:L}\n");

    // What another writer produced comes back the same through ours.
    QTextDocument back;
    // roundTrip passes the foreign RTF through the reader and this writer, and a second read must
    // describe the same document.
    RtfReader::read(QStringView(roundTrip(rtf)), back);
    EXPECT_EQ(describe(back).toStdString(), describe(document).toStdString());
}

TEST(RtfReader, ParagraphFormatsAreThoseAtItsEnd)
{
    // A paragraph takes the formats in effect at its \par; the last one, which has none,
    // those in effect when the document ends.
    QTextDocument document;
    // A \qc written after "a" still centres its paragraph. With no font table, runs have no family
    // and the default 12 points.
    RtfReader::read(QStringView(u"{\\rtf1 a\\qc\\par\\pard b\\par\\pard\\qr}"), document);
    EXPECT_EQ(describe(document), QStringLiteral("[centre]{ 12:a}\n[left]{ 12:b}\n[right]\n"));
}

TEST(RtfReader, ALongReportKeepsEveryParagraphWithItsFormats)
{
    // Runs of paragraphs with the same formats, then a change: each keeps its own, also
    // the empty ones (their size is that of their paragraph mark). Reading time is the
    // benchmark's (bench_rtf): in proportion to the length.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
    QString expected;
    for (int i = 0; i < 3000; ++i) {
        // Paragraphs 1000 to 1999 are centred. Every 500th one (499, 999 and so on) is empty at
        // \fs40, that is 20 points, before the size returns to 24 half points.
        const bool centred = (i / 1000) == 1;
        const bool empty = i % 500 == 499;
        rtf += centred ? QStringLiteral("\\pard\\qc ") : QStringLiteral("\\pard ");
        if (empty)
            rtf += QStringLiteral("\\fs40\\par\\fs24 ");
        else
            rtf += QStringLiteral("riga %1\\par ").arg(i);
        expected += centred ? QStringLiteral("[centre]") : QStringLiteral("[left]");
        expected += empty ? QStringLiteral("\n") : QStringLiteral("{Arial 12:riga %1}\n").arg(i);
    }
    rtf += QStringLiteral("}");
    QTextDocument document;
    RtfReader::read(QStringView(rtf), document);
    // The 3000 paragraphs plus the empty, left-aligned one after the last \par make 3001 blocks.
    EXPECT_EQ(document.blockCount(), 3001);
    EXPECT_EQ(describe(document), expected + QStringLiteral("[left]\n"));
    // Block 499 is the first empty one and keeps 20 points, while block 500 follows the return to
    // \fs24.
    EXPECT_EQ(document.findBlockByNumber(499).charFormat().fontPointSize(), 20);
    EXPECT_EQ(document.findBlockByNumber(500).charFormat().fontPointSize(), 12);
}

TEST(RtfReader, FontTablesWithoutInnerGroups)
{
    QTextDocument document;
    // Font entries here are separated by semicolons alone, without a group each, and \f1 picks the
    // second entry.
    RtfReader::read(QStringView(u"{\\rtf1{\\fonttbl\\f0\\fnil Courier;\\f1\\fnil Helvetica;}\\f1 a}"),
                    document);
    EXPECT_EQ(describe(document), QStringLiteral("[left]{Helvetica 12:a}\n"));
}

TEST(RtfReader, InsertAtTheCursorKeepsTheSurroundingText)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("prima dopo"));
    QTextCursor c(&document);
    c.setPosition(6);
    // Position 6 is after "prima ". The pasted "incollato " is ten characters, counting the space
    // before the closing brace, so the cursor ends at 16.
    RtfReader::insert(QStringView(u"{\\rtf1 {\\b incollato} }"), c);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("prima incollato dopo"));
    EXPECT_EQ(c.position(), 16);
    QTextCursor probe(&document);
    // Position 8 falls inside the pasted word, which must keep its bold.
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
}

TEST(RtfReader, SurvivesHostileInput)
{
    const Sample samples[] = {
        {"empty", "", ""},
        {"truncated in the text", "{\\rtf1 abc", "abc"},
        {"truncated after a backslash", "{\\rtf1 abc\\", "abc"},
        {"truncated in a hex escape", "{\\rtf1 abc\\'", "abc"},
        {"one hex digit, a control character", "{\\rtf1 abc\\'4", "abc"},
        {"truncated in \\u", "{\\rtf1 abc\\u", "abc"},
        {"\\u out of range", "{\\rtf1 \\u99999999999999999999? x}", "\xEF\xBF\xBD x"},
        {"unbalanced closing braces", "}}}{\\rtf1 a}}}}b", "a"},
        {"only opening braces", "{{{{{{", ""},
        {"a lone high surrogate", "{\\rtf1 \\u-10179?x}", "\xEF\xBF\xBDx"},
        {"a lone low surrogate", "{\\rtf1 x\\u-8704?}", "x\xEF\xBF\xBD"},
        {"characters the document keeps for itself", "{\\rtf1 a\\u65532?\\u64976?\\u0?\\'07b}", "ab"},
        {"a paragraph separator is a paragraph", "{\\rtf1 a\\u8233?b}", "a\nb"},
        {"huge sizes and positions", "{\\rtf1 \\fs999999999999999999\\tx-5\\li99999999999 a}", "a"},
        {"a huge \\bin", "{\\rtf1 a\\bin999999999999 bcd}", "a"},
        {"a negative \\bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"a huge \\uc", "{\\rtf1 \\uc999999999 \\u937 abcdefghijklmnopqrstuvwxyz}", "Ωqrstuvwxyz"},
        {"a colour index past the table", "{\\rtf1{\\colortbl;}\\cf99\\highlight-4 a}", "a"},
        {"a font index past the table", "{\\rtf1\\f77 a}", "a"},
        {"a very long control word",
         "{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 b}", "b"},
        {"no rtf header", "plain {\\b words}", "plain words"},
    };
    for (const Sample &s : samples) {
        const QString rtf = QString::fromUtf8(s.rtf);
        QTextDocument document;
        RtfReader::read(QStringView(rtf), document);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(s.text)) << s.what;
        EXPECT_EQ(RtfReader::toPlainText(QStringView(rtf)), document.toPlainText()) << s.what;
        // Whatever was read writes back to the same text.
        QTextDocument again;
        RtfReader::read(QStringView(RtfWriter::write(document)), again);
        EXPECT_EQ(again.toPlainText(), document.toPlainText()) << s.what;
    }
}

TEST(RtfReader, SizesAndPositionsAreClamped)
{
    QTextDocument document;
    RtfReader::read(QStringView(u"{\\rtf1\\pard\\tx99999999\\li-99999999\\fs99999999 a}"), document);
    const QTextCharFormat f = document.begin().begin().fragment().charFormat();
    // \fs99999999 stops at 1638 points, the far tab stop at 31680 twips (2112 pixels), and the
    // negative left margin at 0.
    EXPECT_EQ(f.fontPointSize(), 1638);
    const QTextBlockFormat b = document.begin().blockFormat();
    ASSERT_EQ(b.tabPositions().size(), 1);
    EXPECT_EQ(b.tabPositions().first().position, 31680 / 15);
    EXPECT_EQ(b.leftMargin(), 0);
}

TEST(RtfReader, DeepNestingIsCutOffNotFollowed)
{
    // Far deeper than any real file: groups past the limit are skipped whole, the text
    // around them stays, and nothing recurses.
    const int depth = 200000;
    // 200000 opening braces go far past MaxDepth, so the deep group and its "deep" text are
    // dropped while the text around them stays.
    QString rtf = QStringLiteral("{\\rtf1 before");
    rtf += QString(depth, u'{') + QStringLiteral("deep") + QString(depth, u'}');
    rtf += QStringLiteral(" after}");
    QTextDocument document;
    RtfReader::read(QStringView(rtf), document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("before after"));

    // Up to the limit the text is kept.
    const int kept = RtfReader::MaxDepth - 1;
    const QString shallow =
        QStringLiteral("{\\rtf1 ") + QString(kept, u'{') + QStringLiteral("x") + QString(kept, u'}') + u'}';
    EXPECT_EQ(RtfReader::toPlainText(QStringView(shallow)), QStringLiteral("x"));
}

TEST(RtfReader, ManyTabStopsAreCapped)
{
    QString rtf = QStringLiteral("{\\rtf1\\pard");
    // A thousand \tx words must leave only MaxTabStops stops on the paragraph.
    for (int i = 1; i <= 1000; ++i)
        rtf += QStringLiteral("\\tx%1").arg(i * 10);
    rtf += QStringLiteral(" a}");
    QTextDocument document;
    RtfReader::read(QStringView(rtf), document);
    EXPECT_EQ(document.begin().blockFormat().tabPositions().size(), RtfReader::MaxTabStops);
}

TEST(RichText, TellsRtfFromPlainText)
{
    const struct {
        const char *text;
        bool rtf;
    } cases[] = {
        {"{\\rtf1\\ansi x}", true}, {"{\\b x}", true}, {"{\\", true},
        {" {\\rtf1 x}", false},     {"{rtf1", false},  {"", false},
        {"referto normale", false}, {"\\{", false},
    };
    // The cases show that only text beginning exactly with "{\" counts as RTF. A leading space, a
    // missing backslash, an escaped brace or empty text are all plain.
    for (const auto &c : cases)
        EXPECT_EQ(RichText::isRtf(QString::fromUtf8(c.text)), c.rtf) << c.text;
}

TEST(RichText, StoredTextEitherWay)
{
    // toPlainText converts RTF and returns plain text unchanged, braces included.
    EXPECT_EQ(RichText::toPlainText(QStringLiteral("{\\rtf1 {\\b INR} 2,5\\par ok}")),
              QStringLiteral("INR 2,5\nok"));
    EXPECT_EQ(RichText::toPlainText(QStringLiteral("note {non} rtf")), QStringLiteral("note {non} rtf"));

    QTextDocument document;
    // Plain text is loaded as lines, so "\r\n" splits it into two blocks. Loading RTF afterwards
    // replaces the content and keeps its italics.
    RichText::load(QStringLiteral("riga uno\r\nriga due"), document);
    EXPECT_EQ(document.blockCount(), 2);
    RichText::load(QStringLiteral("{\\rtf1 {\\i corsivo}}"), document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("corsivo"));
    EXPECT_TRUE(document.begin().begin().fragment().charFormat().fontItalic());
}

} // namespace
