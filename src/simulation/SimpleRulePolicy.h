#pragma once

#include "DosingPolicy.h"

/// A simple published rule: the weekly dose changed by a fixed share when the INR is
/// out of range, doses held when it is high, fixed re-test intervals. The shares are
/// those of the maintenance rule that public guidance attributes to the European
/// Society of Cardiology: INR below 1.5 +15 %; 1.5 to 1.9 +10 %; 2 to 3 unchanged;
/// above 3 to 3.9 -10 %; 4 to 4.9 one dose held, then -10 %; 5 or more doses held
/// (two here), then -15 %. Re-test after 7 days out of range, 14 days at the first INR
/// in range, 28 days after two in a row. The start is Velk's own (standard scheme).
class SimpleRulePolicy : public DosingPolicy {
public:
    DosingDecision start(const PatientTraits &patient, const QDate &date) override;
    DosingDecision decide(const ControlVisit &visit) override;
};
