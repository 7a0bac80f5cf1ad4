#pragma once

#include "DrugKind.h"

#include <QDate>
#include <QString>
#include <array>

// The week the doctor sets by hand in the manual distribution windows (`manual_stp_w`,
// `manual_stp_a`): seventeen rows a day (0 a suspended day, row n = n quarters of a
// 5 mg warfarin tablet or n mg of acenocoumarol), vitamin-K drops on suspended days,
// and either an exact week or a period of two or three days.

namespace ManualWeek {

constexpr int RowCount = 17;

/// One day as the window shows it.
struct Day {
    int row = 0;
    int drops = 0; ///< vitamin-K drops; a day with drops is suspended
};

/// The seven day columns and the mode.
struct Week {
    std::array<Day, 7> days{};
    int period = 0; ///< 0: exact week; 2 or 3: the first two or three days repeat
};

/// The row a pattern code selects: the letter codes ("n" 0 ... "qu" 5 ... "o" 16, with
/// their reversed spellings) and the numbers "0" to "16". Anything else, and a "k"
/// code, selects row 0.
int rowOfCode(const QString &code);

/// Reads a week pattern: an exact week takes its first seven codes (a longer text
/// cannot spill into later days), "a|c1|c2" and "b|c1|c2|c3" are periods of two and
/// three days. A "k" code puts its drops on a suspended day.
Week parse(const QString &pattern);

/// The code of one day: "k" + drops for a day with drops; otherwise the letter code of
/// the row for warfarin ("n" suspended, "qu" for five quarters) or the number of mg
/// for acenocoumarol ("0" suspended).
QString dayCode(DrugKind drug, const Day &day);

/// The pattern of a week: seven codes joined by "|", or "a|c1|c2", or "b|c1|c2|c3".
QString pattern(DrugKind drug, const Week &week);

/// The weekly dose in mg/week of the first week: the sum of the seven days, or for a
/// period of two days 4 t1 + 3 t2, of three days 3 t1 + 2 t2 + 2 t3.
float weeklyDose(DrugKind drug, const Week &week);

/// True when some day of the week carries vitamin-K drops.
bool givesVitaminK(const Week &week);

/// The candidate control days the window lists after the start: 60 for warfarin, 63
/// for acenocoumarol.
int candidateDays(DrugKind drug);

/// Why a control day cannot be chosen, or an empty text when it can: more than 60
/// days after the start, or more than 7 while vitamin K is given.
QString controlDayRefusal(const QDate &start, const QDate &day, bool vitaminK);

/// The days the manual schedule runs: to the control day (counted from today), that
/// day included, and the extra days after it.
int scheduleDays(const QDate &today, const QDate &control, int extra_days);

} // namespace ManualWeek
