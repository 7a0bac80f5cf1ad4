#pragma once

#include "DrugKind.h"

#include <QString>
#include <array>

// The weekly dose the doctor enters day by day in the dose entry windows (`dose_w`,
// `dose_a`): thirteen rows a day, row 0 the most, row 12 a suspended day.

namespace DoseEntry {

constexpr int RowCount = 13;
constexpr int DefaultRow = 8; ///< one 5 mg tablet of warfarin, 4 mg of acenocoumarol

/// How the week is reckoned from the days.
enum class Average {
    Week,          ///< the seven days added up
    FirstTwoDays,  ///< seven times the mean of Sunday and Monday
    FirstThreeDays ///< seven times the mean of Sunday, Monday and Tuesday
};

/// What a row gives in a day: tablets of 5 mg (warfarin, 3 - 0.25 * row) or mg
/// (acenocoumarol, 12 down to 0).
float rowAmount(DrugKind drug, int row);

/// Without quarter tablets of warfarin the odd rows (2.75, 2.25 ... 0.25 tablets) cannot
/// be chosen; acenocoumarol offers every row.
bool rowAllowed(DrugKind drug, bool no_quarters, int row);

/// The weekly dose in mg/week of the rows chosen for Sunday to Saturday: warfarin as it
/// comes (5 mg per tablet), acenocoumarol to the whole mg (halves up).
float weeklyDose(DrugKind drug, const std::array<int, 7> &rows, Average average);

/// The most the program handles, in mg/week: 140 (warfarin), 112 (acenocoumarol).
float limit(DrugKind drug);

/// The message for a total above the limit.
QString limitMessage(DrugKind drug);

} // namespace DoseEntry
