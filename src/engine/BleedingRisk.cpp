#include "BleedingRisk.h"

QString vitk_code(float lastInr, BleedingRisk risk)
{
    return (lastInr <= 9 ? QStringLiteral("A") : QStringLiteral("B")) + QString::number(int(risk));
}

int bleedingRiskRecord(float lastInr)
{
    return lastInr <= 9 ? 50 : 51;
}
