#include "IndicationRules.h"

#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace IndicationRules {

int hundredths(const QString &text)
{
    return int(std::lround(NumberFormat::parseOrZero(text) * 100.0));
}

IndicationCheck check(const QString &name, const QString &min, const QString &target, const QString &max)
{
    const int lo = hundredths(min);
    const int hi = hundredths(max);
    const int t = hundredths(target);
    if (name.trimmed().size() < 2)
        return {false, QStringLiteral("patologia non definita"), IndicationField::Name};
    if (lo < 100 || lo > 400)
        return {false, QStringLiteral("range: minimo non accettabile"), IndicationField::Min};
    if (hi > 450 || lo >= hi)
        return {false, QStringLiteral("range: massimo non accettabile"), IndicationField::Max};
    if (t < 150 || t > 450)
        return {false, QStringLiteral("range: target non accettabile"), IndicationField::Target};
    return {};
}

QString step(const QString &text, bool up, QChar separator)
{
    int v = hundredths(text);
    if (v < 100)
        v = 150;
    v = up ? std::min(v + 10, 450) : std::max(v - 10, 150);
    return NumberFormat::pattern(v / 100.0, QStringLiteral("#0.0#"), separator);
}

} // namespace IndicationRules
