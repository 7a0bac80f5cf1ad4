#include "HeparinProduct.h"

#include <QList>
#include <QRegularExpression>

namespace {

// The value of the digits a piece starts with (0 when it starts with anything else).
qint64 leadingValue(QStringView piece)
{
    qint64 value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Marks the characters of the numbers that state a concentration: those inside round or
// square brackets ("(25000U)"), and those followed by "/ML", "U/ML" or "UI/ML"
// ("25000 UI/ML"). A name like "IVOR 10SIR 5000UI0,2ML(25000U)" then reads 5000.
QList<bool> concentrationDigits(const QString &name)
{
    static const QRegularExpression perMl(QStringLiteral("\\s*(UI|U)?\\s*/\\s*ML"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<bool> mask(name.size(), false);
    int depth = 0;
    for (qsizetype i = 0; i < name.size();) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
            ++i;
            continue;
        }
        if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) {
            --depth;
            ++i;
            continue;
        }
        if (!isDigit(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < name.size() && isDigit(name.at(end)))
            ++end;
        const bool concentration = depth > 0 || perMl
                                                    .match(name, end, QRegularExpression::NormalMatch,
                                                           QRegularExpression::AnchorAtOffsetMatchOption)
                                                    .hasMatch();
        for (qsizetype k = i; k < end; ++k)
            mask[k] = concentration;
        i = end;
    }
    return mask;
}

} // namespace

int estrai_unita(const QString &name)
{
    const QList<bool> skip = concentrationDigits(name);
    // Longer pieces first, so "10000" is not read as its first four digits.
    const struct {
        int length;
        qint64 least;
    } steps[] = {{5, 10000}, {4, 1000}, {3, 100}};
    for (const auto &step : steps) {
        for (qsizetype i = 0; i + step.length <= name.size(); ++i) {
            if (skip.at(i))
                continue;
            const qint64 value = leadingValue(QStringView(name).mid(i, step.length));
            if (value >= step.least)
                return int(value);
        }
    }
    return 0;
}

int HeparinProduct::units() const
{
    return estrai_unita(name);
}

QString HeparinProduct::chosenText() const
{
    const int u = units();
    return shortDescription + QLatin1Char(' ') + (u > 0 ? QString::number(u) : QString()) + QLatin1Char('U');
}
