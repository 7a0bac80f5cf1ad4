#include "SurgeryReading.h"

#include "NumberFormat.h"
#include "ReadingSaver.h"

std::optional<QString> SurgeryReading::shape(NewReading &reading, const QString &doseText) const
{
    const std::optional<double> dose = NumberFormat::parse(doseText);
    if (!dose || *dose <= 0)
        return QStringLiteral("dose corrente non specificata o non valida!");
    reading.lastInr = lastStoredInr;
    reading.currentDose = float(*dose);
    reading.newDose = float(*dose);
    reading.nextCheck = controlDay;
    reading.interval = interval;
    // Nothing of an earlier calculation belongs to the plan.
    reading.weekPattern.clear();
    reading.adjustment = 0;
    reading.vitaminKAlert = false;
    return std::nullopt;
}
