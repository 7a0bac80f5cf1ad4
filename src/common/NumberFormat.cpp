#include "NumberFormat.h"

#include <QLocale>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// The decimal digits of |value| rounded half away from zero to `decimals` places,
// starting from its shortest representation with `significant` digits, the way the
// doctor reads the number (0.45 stays 0.45, not 0.4499999).
struct Decimal {
    QString integer;  // without leading zeros ("" for zero)
    QString fraction; // exactly `decimals` digits
};

Decimal roundDecimal(double value, int decimals, int significant)
{
    double a = std::fabs(value);
    // Mantissa digits and exponent of the shortest form.
    QString e = QString::number(a, 'e', significant - 1); // d.ddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    // digits[0] has weight 10^exponent. Build a fixed string with enough room.
    QString intPart;
    QString fracPart;
    for (int i = 0; i < digits.size(); ++i) {
        const int weight = exponent - i;
        if (weight >= 0)
            intPart += digits[i];
        else {
            while (fracPart.size() < -weight - 1)
                fracPart += QLatin1Char('0');
            fracPart += digits[i];
        }
    }
    // Trailing integer zeros not covered by the mantissa.
    for (int w = exponent - int(digits.size()) + 1; w > 0 && !intPart.isEmpty(); --w)
        intPart += QLatin1Char('0');
    if (intPart.isEmpty() && exponent >= 0)
        intPart = QStringLiteral("0");

    bool roundUp = fracPart.size() > decimals && fracPart[decimals] >= QLatin1Char('5');
    fracPart = fracPart.left(decimals);
    while (fracPart.size() < decimals)
        fracPart += QLatin1Char('0');
    QString all = intPart + fracPart;
    if (roundUp) {
        int i = int(all.size()) - 1;
        while (i >= 0) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    Decimal d;
    d.fraction = all.right(decimals);
    d.integer = all.left(all.size() - decimals);
    while (d.integer.startsWith(QLatin1Char('0')))
        d.integer.remove(0, 1);
    return d;
}

QString applyPattern(double value, const QString &pattern, QChar separator, int significant)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (pattern.contains(QLatin1Char('%')))
        value *= 100.0;

    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1);

    int maxFrac = 0;
    int minFrac = 0;
    for (QChar c : fracPattern) {
        if (isPlaceholder(c)) {
            ++maxFrac;
            if (c == QLatin1Char('0'))
                minFrac = maxFrac;
        }
    }
    int minInt = 0;
    for (QChar c : intPattern)
        if (c == QLatin1Char('0'))
            ++minInt;

    Decimal d = roundDecimal(value, maxFrac, significant);
    QString fraction = d.fraction;
    while (fraction.size() > minFrac && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString integer = d.integer;
    while (integer.size() < minInt)
        integer.prepend(QLatin1Char('0'));

    const bool negative = value < 0 && (d.integer.count(QLatin1Char('0')) != d.integer.size()
                                        || d.fraction.count(QLatin1Char('0')) != d.fraction.size());

    // Integer section: fill placeholders from the right; extra digits go in front of
    // the first placeholder, literals stay where they are.
    QString intOut;
    int digit = int(integer.size()) - 1;
    int firstPlaceholder = -1;
    for (int i = 0; i < intPattern.size(); ++i)
        if (isPlaceholder(intPattern[i])) {
            firstPlaceholder = i;
            break;
        }
    for (int i = int(intPattern.size()) - 1; i >= 0; --i) {
        const QChar c = intPattern[i];
        if (isPlaceholder(c)) {
            if (digit >= 0)
                intOut.prepend(integer[digit--]);
            if (i == firstPlaceholder)
                while (digit >= 0)
                    intOut.prepend(integer[digit--]);
        } else if (c != QLatin1Char('%')) {
            intOut.prepend(c);
        }
    }
    if (firstPlaceholder < 0)
        intOut += integer; // a pattern with no integer placeholder still shows the digits

    QString out = intOut;
    if (dot >= 0) {
        out += separator;
        int f = 0;
        for (QChar c : fracPattern) {
            if (isPlaceholder(c)) {
                if (f < fraction.size())
                    out += fraction[f];
                ++f;
            } else if (c != QLatin1Char('%')) {
                out += c;
            }
        }
    }
    if (pattern.contains(QLatin1Char('%')))
        out += QLatin1Char('%');
    if (negative) {
        // The sign goes before the first digit or separator, after leading literals.
        int at = 0;
        while (at < out.size() && !out[at].isDigit() && out[at] != separator)
            ++at;
        out.insert(at, QLatin1Char('-'));
    }
    return out;
}

QString generalForm(double value, int significant, QChar separator)
{
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', significant);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e-05 -> 1E-05, the form the doctor knows from the calculator
        s[e] = QLatin1Char('E');
    }
    s.replace(QLatin1Char('.'), separator);
    return s;
}

} // namespace

namespace NumberFormat {

QString pattern(double value, const QString &pat, QChar separator)
{
    return applyPattern(value, pat, separator, 15);
}

QString pattern(float value, const QString &pat, QChar separator)
{
    return applyPattern(double(value), pat, separator, 7);
}

QString general(float value, QChar separator)
{
    return generalForm(double(value), 7, separator);
}

QString generalDouble(double value, QChar separator)
{
    return generalForm(value, 15, separator);
}

std::optional<double> parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        // "2." and ".5" are what a doctor types; QLocale accepts both, but be sure
        if (t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("+"))
            return std::nullopt;
        return std::nullopt;
    }
    return v;
}

double parseOrZero(const QString &text)
{
    return parse(text).value_or(0.0);
}

} // namespace NumberFormat
