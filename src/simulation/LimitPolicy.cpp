#include "LimitPolicy.h"

#include "VirtualPatient.h"

DosingDecision LimitPolicy::start(const PatientTraits &patient, const QDate &date)
{
    DosingDecision d;
    const double daily = VirtualPatient::maintenanceDose(patient, ClinicTargetInr);
    d.weeklyDose = 7 * daily;
    d.days.assign(7, daily);
    d.nextControl = clinicWeekday(date.addDays(Interval));
    return d;
}

DosingDecision LimitPolicy::decide(const ControlVisit &v)
{
    DosingDecision d;
    const double daily = VirtualPatient::maintenanceDose(*v.patient, ClinicTargetInr, v.sensitivityFactor);
    d.weeklyDose = 7 * daily;
    d.days.assign(7, daily);
    d.nextControl = clinicWeekday(v.date.addDays(Interval));
    return d;
}
