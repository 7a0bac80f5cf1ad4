#pragma once

#include "DrugKind.h"

#include <QString>
#include <QStringList>

class Clock;
class DistributionTableSource;
class DoseModel;
class Prompter;
struct EngineConfig;

/// What the restart after the operation is computed from.
struct RestartInputs {
    DrugKind drug = DrugKind::Warfarin;
    bool noQuarters = false; ///< warfarin without quarter tablets
    bool fourMgOnly = false; ///< acenocoumarol in 4 mg tablets only
    float storedDose = 0;    ///< the weekly dose of the patient's last reading (0: none)
    float previousInr = 0;   ///< the patient's reference INR
    float targetInr = 2.5f;
    float rangeMin = 0; ///< 0: the target's ± 0.5
    float rangeMax = 0;
    float age = 0;
};

/// The doses of the three days after the operation.
struct RestartDoses {
    bool ok = false;
    float currentDose = 0; ///< the weekly dose the restart starts from
    float newDose = 0;     ///< that dose plus the variation for an INR of 1.5
    QString table;         ///< the distribution table read
    QStringList codes;     ///< the day codes of the three days
    QStringList texts;     ///< how the three days read
};

/// The weekly dose to restart from when the patient has none stored: the standard
/// starting dose of the drug.
float restartDefaultDose(DrugKind drug);

/// The restart: the stored dose varied as for an INR of 1.5 (no confirmation window),
/// then the first three days of the very-low table of the drug at that weekly dose.
/// Not ok when the variation failed or the table has no row for the dose ("nd"); the
/// doctor has been told.
RestartDoses dosi_ripresa(const RestartInputs &in, const DoseModel &model, const EngineConfig &config,
                          DistributionTableSource &tables, Prompter &prompter, const Clock *clock = nullptr);
