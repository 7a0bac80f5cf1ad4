#pragma once

#include <QDate>
#include <QString>
#include <optional>

struct NewReading;

/// The reading stored with a surgery plan: it records the patient's last stored INR and
/// the weekly dose of the dose box as both the previous and the new dose, and the
/// plan's control test as the next control.
struct SurgeryReading {
    float lastStoredInr = 0;
    QDate controlDay;
    int interval = 0; ///< days from the plan's date to the control test

    /// Shapes `reading`; the message to show when the dose box holds no valid dose (then
    /// nothing may be stored).
    std::optional<QString> shape(NewReading &reading, const QString &doseText) const;
};
