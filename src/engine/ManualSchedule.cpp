#include "ManualSchedule.h"

QString vitkDropsCode(const QString &vitk_code)
{
    if (vitk_code == QLatin1String("A2"))
        return QStringLiteral("k2");
    if (vitk_code == QLatin1String("A3"))
        return QStringLiteral("k3");
    if (vitk_code == QLatin1String("B1"))
        return QStringLiteral("k4");
    if (vitk_code == QLatin1String("B2"))
        return QStringLiteral("k5");
    if (vitk_code == QLatin1String("B3"))
        return QStringLiteral("k10");
    return {};
}

QString settimana_proposta(const QStringList &rowDays, int suspension_days, const QString &vitk_code)
{
    const int r = qBound(0, suspension_days, 7);
    QStringList week;
    if (r >= 1) {
        const QString drops = vitkDropsCode(vitk_code);
        week << (drops.isEmpty() ? QStringLiteral("n") : drops);
        for (int i = 1; i < r; ++i)
            week << QStringLiteral("n");
    }
    for (int i = 0; week.size() < 7; ++i)
        week << rowDays.value(i);
    return week.join(QLatin1Char('|'));
}
