#pragma once

#include <QString>

/// The checks before the surgery window opens.
struct SurgeryEntry {
    bool ok = false;
    QString refusal;       ///< the message when not ok
    float previousInr = 0; ///< the patient's reference INR (0 when not positive)
    float age = 0;

    /// An archived patient with a credible reference INR (above 0, at most 20) and age
    /// (18 to 105).
    static SurgeryEntry check(bool patientLoaded, const QString &previousInrText, const QString &ageText);
};
