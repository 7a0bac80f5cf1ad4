#pragma once

#include "DosingPolicy.h"

/// The limit no dosing method can pass: each patient takes his true maintenance dose
/// (the steady state of the model at the target) from the first day, and the new one on
/// the day his sensitivity changes. The INR is checked every four weeks; the check
/// changes nothing.
class LimitPolicy : public DosingPolicy {
public:
    static constexpr int Interval = 28;

    DosingDecision start(const PatientTraits &patient, const QDate &date) override;
    DosingDecision decide(const ControlVisit &visit) override;
    bool knowsMaintenanceDose() const override { return true; }
};
