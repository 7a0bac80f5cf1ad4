#include "DoseEntry.h"

#include <cmath>

namespace DoseEntry {

float rowAmount(DrugKind drug, int row)
{
    if (row < 0 || row >= RowCount)
        return 0;
    if (drug == DrugKind::Warfarin)
        return 3.0f - 0.25f * float(row);
    return float(12 - row);
}

bool rowAllowed(DrugKind drug, bool no_quarters, int row)
{
    return drug != DrugKind::Warfarin || !no_quarters || row % 2 == 0;
}

float weeklyDose(DrugKind drug, const std::array<int, 7> &rows, Average average)
{
    std::array<float, 7> t{};
    for (int day = 0; day < 7; ++day)
        t[day] = rowAmount(drug, rows[day]);
    float w = 0;
    switch (average) {
    case Average::FirstTwoDays:
        w = 7 * (t[0] + t[1]) / 2;
        break;
    case Average::FirstThreeDays:
        w = 7 * (t[0] + t[1] + t[2]) / 3;
        break;
    case Average::Week:
        for (float day : t)
            w += day;
        break;
    }
    if (drug == DrugKind::Warfarin)
        return w * 5;
    // whole mg, a half going up
    const float whole = std::floor(w);
    return w - whole >= 0.5f ? whole + 1 : whole;
}

float limit(DrugKind drug)
{
    return drug == DrugKind::Warfarin ? 140.0f : 112.0f;
}

QString limitMessage(DrugKind drug)
{
    return drug == DrugKind::Warfarin ? QStringLiteral("Velk non può gestire dosi superiori a 140 mg/sett")
                                      : QStringLiteral("Velk non può gestire dosi superiori a 112 mg/sett");
}

} // namespace DoseEntry
