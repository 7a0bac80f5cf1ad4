#pragma once

#include <QString>

/// The bleeding condition the doctor states in the bleeding-risk window.
enum class BleedingRisk {
    Low = 1,      ///< "basso rischio di sanguinamento"
    High = 2,     ///< "alto rischio"
    Bleeding = 3, ///< "fenomeni emorragici  in atto"
};

/// The vitamin-K code of a calculation: "A" for a last INR of 9 or less, "B" above,
/// followed by the bleeding-risk digit ("A1" ... "B3").
QString vitk_code(float lastInr, BleedingRisk risk);

/// The configuration record whose text the bleeding-risk window shows for this INR:
/// 50 up to 9, 51 above.
int bleedingRiskRecord(float lastInr);
