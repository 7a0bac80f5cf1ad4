#include "SimpleRulePolicy.h"

#include "TherapyInitiation.h"

namespace {

bool inRange(double inr)
{
    return inr >= ClinicRangeMin && inr <= ClinicRangeMax;
}

} // namespace

DosingDecision SimpleRulePolicy::start(const PatientTraits &patient, const QDate &date)
{
    DosingDecision d;
    d.weeklyDose = TherapyInitiation::weeklyDose(InitiationScheme::Standard, patient.age, DrugKind::Warfarin);
    d.nextControl = TherapyInitiation::controlDay(InitiationScheme::Standard, date);
    d.days = evenWeek(d.weeklyDose, 7);
    return d;
}

DosingDecision SimpleRulePolicy::decide(const ControlVisit &v)
{
    const double inr = v.measuredInr;
    double change = 0;
    int held = 0;
    if (inr < 1.5)
        change = 0.15;
    else if (inr < ClinicRangeMin)
        change = 0.10;
    else if (inr <= ClinicRangeMax)
        change = 0;
    else if (inr < 4)
        change = -0.10;
    else if (inr < 5) {
        change = -0.10;
        held = 1;
    } else {
        change = -0.15;
        held = 2;
    }
    DosingDecision d;
    d.weeklyDose = v.weeklyDose * (1 + change);
    if (d.weeklyDose < 1.25)
        d.weeklyDose = 1.25;
    int interval = 7;
    if (inRange(inr))
        interval = (v.previousInr && inRange(*v.previousInr)) ? 28 : 14;
    d.nextControl = clinicWeekday(v.date.addDays(interval));
    d.days = evenWeek(d.weeklyDose, int(v.date.daysTo(d.nextControl)) + 7, held);
    // What the patient takes: the rounded week.
    double week = 0;
    for (int i = held; i < held + 7 && i < int(d.days.size()); ++i)
        week += d.days[size_t(i)];
    d.weeklyDose = week;
    return d;
}
