/*
 * Maps RTF control-word names to the action the reader takes, through a hash built once on the
 * first call. Several names share one action: every underline style becomes plain underline, the
 * page, section and row ends become paragraph ends, and the typographic words carry their
 * character's code unit. Lookup is by exact, case-sensitive name, and any name not added returns
 * null.
 */
#include "RtfControlWords.h"

#include <QHash>

const RtfControlWord *findRtfControlWord(const QString &name)
{
    // A function-local static: the table is built on the first call, an initialisation C++ makes
    // thread-safe, and later calls only look names up.
    static const QHash<QString, RtfControlWord> table = [] {
        QHash<QString, RtfControlWord> t;
        // The character defaults to 0 for every word that is not RtfWord::Character.
        auto add = [&t](const char *name, RtfWord w, char16_t c = 0) {
            t.insert(QLatin1String(name), {w, c});
        };
        add("rtf", RtfWord::Rtf);
        add("fonttbl", RtfWord::FontTable);
        add("colortbl", RtfWord::ColorTable);
        // Destinations whose text is not part of the document. Most writers mark them
        // with \* as well; older ones do not.
        for (const char *d : {"stylesheet",   "info",        "pict",      "object",
                              "header",       "headerl",     "headerr",   "headerf",
                              "footer",       "footerl",     "footerr",   "footerf",
                              "footnote",     "fldinst",     "listtable", "listoverridetable",
                              "revtbl",       "rsidtbl",     "xe",        "tc",
                              "txe",          "themedata",   "datastore", "colorschememapping",
                              "latentstyles", "pn",          "filetbl",   "template",
                              "userprops",    "nonshppict",  "shpinst",   "atnid",
                              "atnauthor",    "annotation",  "author",    "operator",
                              "title",        "subject",     "doccomm",   "keywords",
                              "comment",      "company",     "category",  "manager",
                              "hlinkbase",    "generator",   "xmlnstbl",  "mmathPr",
                              "bkmkstart",    "bkmkend",     "objdata",   "pgdsctbl",
                              "protusertbl",  "listpicture", "fchars",    "lchars",
                              "pnseclvl"})
            add(d, RtfWord::SkipDestination);
        add("plain", RtfWord::Plain);
        add("b", RtfWord::Bold);
        add("i", RtfWord::Italic);
        // Dotted, double, wavy, thick and the other underline styles all read as a plain
        // underline.
        for (const char *u :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            add(u, RtfWord::Underline);
        add("ulnone", RtfWord::UnderlineNone);
        add("strike", RtfWord::Strike);
        // Double strike shares the parser's case with \strike, so it reads as single strike.
        add("striked", RtfWord::StrikeDouble);
        add("v", RtfWord::Hidden);
        add("f", RtfWord::Font);
        add("fs", RtfWord::FontSize);
        add("cf", RtfWord::Color);
        add("cb", RtfWord::Background);
        // \highlight and \chcbpat set the background colour index the same way as \cb.
        add("highlight", RtfWord::Background);
        add("chcbpat", RtfWord::Background);
        add("super", RtfWord::Super);
        add("sub", RtfWord::Sub);
        add("nosupersub", RtfWord::NoSuperSub);
        add("pard", RtfWord::Pard);
        add("ql", RtfWord::AlignLeft);
        add("qc", RtfWord::AlignCenter);
        add("qr", RtfWord::AlignRight);
        add("qj", RtfWord::AlignJustify);
        // \qd, distributed alignment, is read as justified.
        add("qd", RtfWord::AlignJustify);
        add("tx", RtfWord::TabPosition);
        add("tb", RtfWord::BarTab);
        add("tqr", RtfWord::TabRight);
        add("tqc", RtfWord::TabCenter);
        add("tqdec", RtfWord::TabDecimal);
        add("li", RtfWord::LeftIndent);
        add("ri", RtfWord::RightIndent);
        add("fi", RtfWord::FirstIndent);
        add("sb", RtfWord::SpaceBefore);
        add("sa", RtfWord::SpaceAfter);
        // Page, section and table-row ends all read as paragraph ends.
        for (const char *p : {"par", "page", "sect", "row", "nestrow"})
            add(p, RtfWord::Par);
        add("line", RtfWord::Line);
        add("tab", RtfWord::Tab);
        // Table cells, nested ones included, become tabs in the text.
        add("cell", RtfWord::Cell);
        add("nestcell", RtfWord::Cell);
        // Each of these words carries the UTF-16 unit it stands for, so \lquote adds U+2018 and
        // \emdash U+2014.
        add("lquote", RtfWord::Character, 0x2018);
        add("rquote", RtfWord::Character, 0x2019);
        add("ldblquote", RtfWord::Character, 0x201C);
        add("rdblquote", RtfWord::Character, 0x201D);
        add("bullet", RtfWord::Character, 0x2022);
        add("endash", RtfWord::Character, 0x2013);
        add("emdash", RtfWord::Character, 0x2014);
        add("enspace", RtfWord::Character, 0x2002);
        add("emspace", RtfWord::Character, 0x2003);
        add("qmspace", RtfWord::Character, 0x2005);
        add("zwj", RtfWord::Character, 0x200D);
        add("zwnj", RtfWord::Character, 0x200C);
        add("u", RtfWord::Unicode);
        add("uc", RtfWord::UnicodeSkip);
        add("deff", RtfWord::DefaultFont);
        // \bin is known so that the parser can skip its raw data rather than read it as text.
        add("bin", RtfWord::Binary);
        // The three colour components are only used inside a colour table.
        add("red", RtfWord::Red);
        add("green", RtfWord::Green);
        add("blue", RtfWord::Blue);
        return t;
    }();
    const auto found = table.constFind(name);
    // Returns a pointer into the static table, which is never changed after it is built, so the
    // pointer stays valid.
    return found == table.cend() ? nullptr : &*found;
}
