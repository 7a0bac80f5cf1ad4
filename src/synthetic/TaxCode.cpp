#include "TaxCode.h"

#include <array>

namespace {

const QString kMonths = QStringLiteral("ABCDEHLMPRST");
// Digits become these letters in the omocode variants.
const QString kOmocode = QStringLiteral("LMNPQRSTUV");
// The places of the seven digits, rightmost first: the order in which they are replaced.
constexpr std::array<int, 7> kDigitPlaces = {14, 13, 12, 10, 9, 7, 6};

// The letters A-Z of a name: accents dropped, everything else left out.
QString plainLetters(const QString &text)
{
    QString out;
    for (QChar c : text.normalized(QString::NormalizationForm_D).toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            out += c;
    return out;
}

bool isVowel(QChar c)
{
    return QStringLiteral("AEIOU").contains(c);
}

QString consonantsThenVowels(const QString &letters, QString *consonants)
{
    QString vowels;
    for (QChar c : letters)
        (isVowel(c) ? vowels : *consonants) += c;
    return *consonants + vowels;
}

QString threeLetters(QString letters)
{
    return QString(letters + QStringLiteral("XXX")).left(3);
}

QString surnamePart(const QString &surname)
{
    QString consonants;
    return threeLetters(consonantsThenVowels(plainLetters(surname), &consonants));
}

QString namePart(const QString &name)
{
    QString consonants;
    const QString ordered = consonantsThenVowels(plainLetters(name), &consonants);
    // Four consonants or more: the first, third and fourth.
    if (consonants.size() >= 4)
        return QString(consonants[0]) + consonants[2] + consonants[3];
    return threeLetters(ordered);
}

bool isLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a character in an odd place (1st, 3rd ...) of the code.
int oddValue(QChar c)
{
    static const std::array<int, 26> values = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                               20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};
    if (!isDigit(c) && !isLetter(c))
        return 0;
    const int k = isDigit(c) ? c.digitValue() : c.unicode() - 'A';
    return values[size_t(k)];
}

int evenValue(QChar c)
{
    if (!isDigit(c) && !isLetter(c))
        return 0;
    return isDigit(c) ? c.digitValue() : c.unicode() - 'A';
}


} // namespace

namespace TaxCode {

QChar checkLetter(const QString &first15)
{
    int sum = 0;
    for (int i = 0; i < 15 && i < first15.size(); ++i)
        sum += (i % 2 == 0) ? oddValue(first15[i]) : evenValue(first15[i]);
    return QChar(QLatin1Char(char('A' + sum % 26)));
}

QString compose(const QString &surname, const QString &name, const QDate &birth, bool female,
                const QString &town, int variant)
{
    QString code = surnamePart(surname) + namePart(name) +
                   QStringLiteral("%1").arg(birth.year() % 100, 2, 10, QLatin1Char('0')) +
                   kMonths[birth.month() - 1] +
                   QStringLiteral("%1").arg(birth.day() + (female ? 40 : 0), 2, 10, QLatin1Char('0')) +
                   town.toUpper();
    for (int k = 0; k < variant && k < int(kDigitPlaces.size()); ++k) {
        const int place = kDigitPlaces[size_t(k)];
        code[place] = kOmocode[code[place].digitValue()];
    }
    return code + checkLetter(code);
}

bool isWellFormed(const QString &code)
{
    if (code.size() != 16)
        return false;
    for (int i : {0, 1, 2, 3, 4, 5, 8, 11, 15})
        if (!isLetter(code[i]))
            return false;
    for (int i : kDigitPlaces)
        if (!isDigit(code[i]) && !kOmocode.contains(code[i]))
            return false;
    if (!kMonths.contains(code[8]))
        return false;
    auto digit = [&code](int i) {
        const int k = kOmocode.indexOf(code[i]);
        return k >= 0 ? k : code[i].digitValue();
    };
    const int day = digit(9) * 10 + digit(10);
    if (!((day >= 1 && day <= 31) || (day >= 41 && day <= 71)))
        return false;
    return checkLetter(code.left(15)) == code[15];
}

} // namespace TaxCode
