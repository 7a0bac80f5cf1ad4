#include "QuotaApici.h"

QString quota_apici(const QVariant &value)
{
    if (value.isNull() || !value.canConvert<QString>())
        return {};
    QString text = value.toString();
    if (text.isEmpty())
        return {};
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (text.endsWith(QLatin1Char('\\')))
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return text;
}
