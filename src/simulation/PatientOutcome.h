#pragma once

#include "Coverage.h"

#include <QList>

/// What happened to one virtual patient under one policy.
struct PatientOutcome {
    QList<CoverageReading> readings; ///< every INR measured, latest first (Coverage's order)
    int days = 0;                    ///< days followed
    int trueDaysInRange = 0;         ///< days whose morning INR (without error) was 2 to 3
    int trueDaysAbove45 = 0;
    int trueDaysBelow15 = 0;
    int controls = 0;                ///< controls after the start (the closing INR not counted)
    int daysToStable = -1;           ///< first day of the first week wholly in range; -1 never
    double finalWeeklyDose = 0;      ///< mg/week prescribed at the end
    int uncalculated = 0;            ///< controls where the dose model gave no proposal
};
