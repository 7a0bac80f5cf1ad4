#pragma once

#include "EngineConfig.h"

#include <QString>
#include <array>

class ServiceDb;

/// What the window `config` edits: the practice's report messages, control intervals,
/// confirmation switches, days after the control date and display switches.
struct GeneralConfigValues {
    std::array<ReportMessage, 7> messages{}; ///< records 4-10
    bool summaryLine = false;                ///< record 19
    std::array<int, 6> intervals{};          ///< records 11-16, days
    bool confirmCalculation = true;          ///< record 17
    bool confirmNextControl = true;          ///< record 18
    bool askBeforeMillewin = true;           ///< record 20
    int extraDays = 0;                       ///< record 42, 0 to 4
    bool minimiseReentry = false;            ///< record 48
    bool htmlReport = false;                 ///< record 65
    bool drawTablets = true;                 ///< record 66
};

/// The rules of the general configuration: the interval limits, saving every record
/// at once, and the values the program keeps in memory.
namespace GeneralConfig {

/// The limits of interval box `index` (0-5: stable, slight variations, unstable; each
/// in range, out of range).
int intervalMinimum(int index);
constexpr int IntervalMaximum = 60;

/// The interval a typed text stands for: above the maximum the maximum, below the
/// minimum (or not a number) the minimum, otherwise the value rounded to whole days.
int snapInterval(int index, const QString &text);

/// The values as the program holds them in memory.
GeneralConfigValues fromMemory(const EngineConfig &engine, bool askBeforeMillewin, bool htmlReport,
                               bool drawTablets);

/// Writes every record in one transaction: all or nothing. False, with the reason,
/// when the database refused.
bool save(ServiceDb &service, const GeneralConfigValues &values, QString *error = nullptr);

/// The engine's in-memory values after a save (messages, intervals, switches 17, 18
/// and 48, the extra days); records 20, 65 and 66 are the caller's.
void apply(const GeneralConfigValues &values, EngineConfig &engine);

} // namespace GeneralConfig
