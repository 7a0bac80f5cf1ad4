#pragma once

#include "PatientTraits.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

/// A control of a virtual patient: what the doctor knows when the INR comes back.
struct ControlVisit {
    QDate date;
    double measuredInr = 0;               ///< as the laboratory reports it (one decimal)
    std::optional<double> previousInr;    ///< the INR of the control before
    double weeklyDose = 0;                ///< mg/week prescribed until today
    const PatientTraits *patient = nullptr;
    double sensitivityFactor = 1;         ///< known only to the limit policy
};

/// What the doctor prescribes at a control (or at the start of the therapy).
struct DosingDecision {
    std::vector<double> days; ///< mg of warfarin for today, tomorrow ... (the printed schedule)
    double weeklyDose = 0;    ///< the new weekly dose
    QDate nextControl;
    bool calculated = true;   ///< false when the dose model gave no proposal
};

/// One way of managing the patients of the virtual clinic.
class DosingPolicy {
public:
    virtual ~DosingPolicy() = default;

    /// The starting prescription of a new patient on `date`.
    virtual DosingDecision start(const PatientTraits &patient, const QDate &date) = 0;
    /// The decision at a control.
    virtual DosingDecision decide(const ControlVisit &visit) = 0;
    /// The limit policy knows each patient's true maintenance dose and follows the
    /// changes of his sensitivity the day they happen.
    virtual bool knowsMaintenanceDose() const { return false; }
};

/// The target of the virtual patients: INR 2.5, range 2 to 3.
inline constexpr double ClinicTargetInr = 2.5;
inline constexpr double ClinicRangeMin = 2.0;
inline constexpr double ClinicRangeMax = 3.0;

/// A day off the weekend: Saturday and Sunday go on to Monday.
QDate clinicWeekday(const QDate &date);

/// A weekly dose of warfarin spread over seven days in quarters of a 5 mg tablet, the
/// larger days first: `days` days of schedule starting with today.
std::vector<double> evenWeek(double weeklyDose, int days, int suspensionDays = 0);
