#include "HeparinProduct.h"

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

} // namespace

int estrai_unita(const QString &name)
{
    // Longer pieces first, so "10000" is not read as its first four digits.
    const struct {
        int length;
        qint64 least;
    } steps[] = {{5, 10000}, {4, 1000}, {3, 100}};
    for (const auto &step : steps) {
        for (qsizetype i = 0; i + step.length <= name.size(); ++i) {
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
