/*
 * Turns the day codes of the distribution tables and of the manual distribution into report text
 * for warfarin, acenocoumarol and low-dose schedules. A shared lookup maps each letter code, its
 * reversed spelling and each number "0" to "16" to a unit count. That count indexes fixed 17-entry
 * arrays of text, mg label and picture file, which make packs into a TabletText. Whole-mg
 * acenocoumarol codes skip the lookup and parse the number directly; the vitamin-K advice maps a
 * bleeding-risk code to its drop text.
 */
#include "TabletCode.h"

#include <QHash>

namespace {

// Letter forms of 0..16 units; the second column holds the reversed spelling that the
// manual distribution may write ("qu" for five quarters).
struct Letters {
    const char *main;
    const char *alias;
};
// Indexed by unit count, so entry i is the code for i units and the array order is the value; only
// mixed codes carry an alias, e.g. entry 5 has "uq" and "qu".
const Letters letters[17] = {{"n", nullptr}, {"q", nullptr}, {"m", nullptr}, {"r", nullptr}, {"u", nullptr},
                             {"uq", "qu"},   {"um", "mu"},   {"ur", "ru"},   {"d", nullptr}, {"dq", "qd"},
                             {"dm", "md"},   {"dr", "rd"},   {"t", nullptr}, {"tq", "qt"},   {"tm", "mt"},
                             {"tr", "rt"},   {"o", nullptr}};

const QHash<QString, int> &unitTable()
{
    // Built once, on the first call, as a function-local static. Each unit i gets up to three
    // keys: its main letter, its alias when there is one, and its decimal spelling, so "uq", "qu"
    // and "5" all map to 5.
    static const QHash<QString, int> table = [] {
        QHash<QString, int> h;
        for (int i = 0; i <= 16; ++i) {
            h.insert(QString::fromLatin1(letters[i].main), i);
            if (letters[i].alias)
                h.insert(QString::fromLatin1(letters[i].alias), i);
            // The numeric key lets every reader that goes through units() accept "0" to "16" as
            // well as the letters, but only in this exact spelling.
            h.insert(QString::number(i), i);
        }
        return h;
    }();
    return table;
}

// When no separate labelled form is given, the text written before the label is the plain text
// itself, so line() then adds only the tabs and the label.
TabletText make(const char *text, const char *label, const char *picture, int tabs,
                const char *labelledText = nullptr)
{
    TabletText t;
    t.text = QString::fromUtf8(text);
    t.labelledText = labelledText ? QString::fromUtf8(labelledText) : t.text;
    t.label = QString::fromUtf8(label);
    t.picture = QString::fromUtf8(picture);
    t.labelTabs = tabs;
    return t;
}

// Picture for each unit count, shared by the warfarin and the letter-coded acenocoumarol readers.
const char *const warfarinPictures[17] = {"0.gif",  "q.gif",  "m.gif",  "t.gif",  "1c.gif", "1q.gif",
                                          "1m.gif", "1t.gif", "2c.gif", "2q.gif", "2m.gif", "2t.gif",
                                          "3c.gif", "3q.gif", "3m.gif", "3t.gif", "4c.gif"};

// Separator before the acenocoumarol label: two tabs after the short texts.
int aceTabs(int mg)
{
    // Counts 1, 2, 4, 8, 12 and 16 get two tabs; every other count, 0 included, gets one.
    return (mg == 1 || mg == 2 || mg == 4 || mg == 8 || mg == 12 || mg == 16) ? 2 : 1;
}

QString aceLabel(int mg)
{
    return mg == 3 ? QStringLiteral("[3 mg] ") : QStringLiteral("[%1 mg]").arg(mg);
}

} // namespace

QString TabletText::line(bool doseColumn) const
{
    // The plain text is returned when the report has no dose column, and also for an entry with an
    // empty label, such as a suspension, so that day gets no tabs.
    if (!doseColumn || label.isEmpty())
        return text;
    // Example: warfarin "u" with a dose column gives "una comp.", one tab, then "[5 mg]".
    return labelledText + QString(labelTabs, QLatin1Char('\t')) + label;
}

namespace TabletCode {

int units(const QString &code)
{
    // -1 marks an unknown code; the readers test for it before indexing their 17-entry tables.
    return unitTable().value(code, -1);
}

TabletText warfarin(const QString &code)
{
    static const char *const texts[17] = {
        "sospendere",   "un quarto di comp.",    "mezza comp.",       "tre quarti  di comp.",
        "una comp.",    "una comp. e un quarto", "una comp. e mezzo", "una comp. e tre quarti",
        "due comp.",    "due comp. e un quarto", "due comp. e mezzo", "due comp. e tre quarti",
        "tre comp.",    "tre comp. e un quarto", "tre comp. e mezzo", "tre comp. e tre quarti",
        "quattro comp."};
    static const char *const labels[17] = {
        "",          "[1.25 mg]",  "[2.50 mg]",  "[3.75 mg] ", "[5 mg]",     "[6.25 mg]",
        "[7.50 mg]", "[8.75 mg]",  "[10 mg]",    "[11.25 mg]", "[12.50 mg]", "[13.75 mg]",
        "[15 mg]",   "[16.25 mg]", "[17.50 mg]", "[18.75 mg]", "[20 mg]"};
    // An unknown code returns an empty TabletText, whose known() is false.
    const int u = units(code);
    if (u < 0)
        return {};
    // Warfarin always uses one tab; the labels step by 1.25 mg per unit, e.g. "dq" is 9 units and
    // gets "[11.25 mg]".
    return make(texts[u], labels[u], warfarinPictures[u], 1);
}

TabletText acenocoumarolLetters(const QString &code)
{
    static const char *const texts[17] = {"sospendere",
                                          "una comp. da 1 mg",
                                          "mezza comp. da 4 mg",
                                          "mezza comp. da 4 mg e una da 1 mg",
                                          "una comp. da 4 mg",
                                          "una comp. da 4 mg e una da 1 mg",
                                          "una comp. da 4 mg e mezza da 4 mg",
                                          "una comp. da 4 mg e mezza da 4 mg + 1 da 1 mg",
                                          "due comp. da 4 mg",
                                          "due comp. da 4 mg e una da 1 mg",
                                          "due comp. da 4 mg e mezza da 4 mg",
                                          "due comp. da 4 mg e mezza da 4 mg + 1 c da 1 mg",
                                          "tre comp. da 4 mg",
                                          "tre comp. da 4 mg e una  da 1 mg",
                                          "tre comp. da 4 mg e mezza da 4 mg",
                                          "tre comp. da 4 mg e mezza da 4 mg + una da 1 mg",
                                          "quattro comp. da 4 mg"};
    const int u = units(code);
    if (u < 0)
        return {};
    // A suspended day keeps an empty label, so line() prints only its text.
    if (u == 0)
        return make(texts[0], "", warfarinPictures[0], 1);
    // Two tabs after the short texts of whole and half tablets, one after the others.
    const int tabs = (u == 1 || u == 2 || u == 4 || u == 8 || u == 12 || u == 16) ? 2 : 1;
    // The label is filled afterwards from the unit count, because one letter unit is 1 mg here:
    // "tq" is 13 units and gets "[13 mg]".
    TabletText t = make(texts[u], "", warfarinPictures[u], tabs);
    t.label = aceLabel(u);
    return t;
}

TabletText acenocoumarolMg(const QString &code, AcenocoumarolTextSet set)
{
    struct Row {
        const char *fourMg;
        const char *fourMgLabelled;
        const char *quarters;
        const char *quartersLabelled;
        const char *oneMg;
    };
    static const Row rows[17] = {
        {"sospendere", nullptr, "sospendere", nullptr, "sospendere"},
        {"un quarto di comp. da 4 mg", nullptr, "un quarto di comp. da 4 mg", nullptr, "una comp. da 1 mg"},
        {"mezza comp. da 4 mg", nullptr, "mezza comp. da 4 mg", nullptr, "due comp. da 1 mg"},
        {"tre quarti di comp. da 4 mg", "tre quarti di comp. da 4 mg ", "tre quarti di comp. da 4 mg",
         "tre quarti di comp. da 4 mg ", "tre comp. da 1 mg"},
        {"una comp. da 4 mg", nullptr, "una comp. da 4 mg", nullptr, "una comp. da 4 mg"},
        {"una comp. da 4 mg + un quarto", "una comp. da 4 mg + un quarto ",
         "una comp. da 4 mg + una comp. da 1 mg", nullptr, "una comp. da 4 mg + una comp. da 1 mg"},
        {"una comp. da 4 mg + mezza", nullptr, "una comp. da 4 mg + mezza", nullptr,
         "una comp. da 4 mg + 2 comp da 1 mg"},
        {"una comp. da 4 mg + tre quarti", nullptr, "una comp. da 4 mg + tre quarti", nullptr,
         "una comp da 4 mg + 3 da 1 mg"},
        {"due comp. da 4 mg", nullptr, "due comp. da 4 mg", nullptr, "due comp. da 4 mg"},
        {"due comp. da 4 mg e un quarto", nullptr, "due comp. da 4 mg e un quarto", nullptr,
         "due comp. da 4 mg e una da 1 mg"},
        {"due comp. da 4 mg e mezza da 4 mg", nullptr, "due comp. da 4 mg e mezza da 4 mg", nullptr,
         "due comp. da 4 mg e mezza da 4 mg"},
        {"due comp. da 4 mg + tre quarti", nullptr, "due comp. da 4 mg + tre quarti", nullptr,
         "due comp. da 4 mg e mezza da 4 mg + una da 1 mg"},
        {"tre comp. da 4 mg", nullptr, "tre comp. da 4 mg", nullptr, "tre comp. da 4 mg"},
        {"tre comp. da 4 mg + un quarto", nullptr, "tre comp. da 4 mg + un quarto", nullptr,
         "tre comp. da 4 mg e una  da 1 mg"},
        {"tre comp. da 4 mg + mezza da 4 mg", "tre comp. da 4 mg + mezza ",
         "tre comp. da 4 mg e mezza da 4 mg", nullptr, "tre comp. da 4 mg e mezza da 4 mg"},
        {"tre comp. da 4 mg + tre quarti", nullptr, "tre comp. da 4 mg + tre quarti", nullptr,
         "tre comp. da 4 mg e mezza da 4 mg + una da 1 mg"},
        {"quattro comp. da 4 mg", nullptr, "quattro comp. da 4 mg", nullptr, "quattro comp. da 4 mg"}};

    bool ok = false;
    // Rejects anything outside 0 to 16, and the round-trip comparison also rejects spellings such
    // as "05" that toInt would still read as a number.
    const int mg = code.toInt(&ok);
    if (!ok || mg < 0 || mg > 16 || code != QString::number(mg))
        return {};
    const Row &row = rows[mg];
    // Starts from the 1 mg texts, which the OneMg set keeps; the other two sets replace both the
    // text and its labelled form.
    const char *text = row.oneMg;
    const char *labelled = nullptr;
    if (set == AcenocoumarolTextSet::FourMgOnly) {
        text = row.fourMg;
        labelled = row.fourMgLabelled;
    } else if (set == AcenocoumarolTextSet::Quarters) {
        text = row.quarters;
        labelled = row.quartersLabelled;
    }
    // A null labelled form falls back in make() to the plain text.
    TabletText t = make(text, "", "", aceTabs(mg), labelled);
    // Row 0 stays unlabelled, so a suspended day prints as plain text in either layout.
    if (mg > 0)
        t.label = aceLabel(mg);
    return t;
}

TabletText lowDose(const QString &code)
{
    // Only these three exact codes are known; any other code gives an empty, unknown entry.
    if (code == QLatin1String("0"))
        return make("sospendere", "", "", 1);
    if (code == QLatin1String("m"))
        return make("mezza comp. da 1 mg", "[0,5 mg]", "", 2);
    if (code == QLatin1String("u"))
        return make("una comp. da 1 mg", "[1,0 mg]", "", 2);
    return {};
}

} // namespace TabletCode

// Matches exact codes only; "A1", an empty code and any other text fall through to an empty
// advice.
QString vitkAdvice(const QString &vitkCode)
{
    if (vitkCode == QLatin1String("A2"))
        return QStringLiteral("Konakion: 2 gocce ");
    if (vitkCode == QLatin1String("A3"))
        return QStringLiteral("Konakion: 3gocce ");
    if (vitkCode == QLatin1String("B1"))
        return QStringLiteral("Konakion: 4 gocce ");
    if (vitkCode == QLatin1String("B2"))
        return QStringLiteral("Konakion: 5 gocce ");
    if (vitkCode == QLatin1String("B3"))
        return QStringLiteral("Konakion: 10  mg infusione ");
    return {};
}
