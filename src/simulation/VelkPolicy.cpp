#include "VelkPolicy.h"

#include "DoseEngine.h"
#include "TabletCode.h"
#include "TherapyInitiation.h"

#include <cmath>

namespace {

QString number(double v, int decimals = 2)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

VelkPolicy::VelkPolicy(std::shared_ptr<const ServiceSnapshot> service)
    : m_service(std::move(service)), m_tables(m_service), m_clock(QDate(2026, 1, 5))
{
    m_engine = std::make_unique<DoseEngine>(m_state, m_service->model, m_service->config,
                                            EngineServices{&m_prompter, &m_tables, &m_clock, nullptr, nullptr},
                                            m_dialogs.all());
}

VelkPolicy::~VelkPolicy() = default;

DosingDecision VelkPolicy::start(const PatientTraits &patient, const QDate &date)
{
    // The standard starting scheme of a new therapy, as the doctor prints it.
    DosingDecision d;
    d.weeklyDose = TherapyInitiation::weeklyDose(InitiationScheme::Standard, patient.age, DrugKind::Warfarin);
    d.nextControl = TherapyInitiation::controlDay(InitiationScheme::Standard, date);
    d.days.assign(size_t(date.daysTo(d.nextControl)) + 1, d.weeklyDose / 7);
    return d;
}

DosingDecision VelkPolicy::decide(const ControlVisit &v)
{
    m_clock.set(v.date.startOfDay().addSecs(9 * 3600));
    m_prompter.clear();
    m_state.reset(v.date, m_service->config.minimiseReentry, m_service->config.extraDays);
    m_state.drug = DrugKind::Warfarin;
    m_state.stored_dose = float(v.weeklyDose);

    CalcInputs in;
    in.dose = number(v.weeklyDose);
    // After the starting scheme the previous INR is the 1 it recorded.
    in.previous_inr = number(v.previousInr.value_or(1.0), 1);
    in.last_inr = number(v.measuredInr, 1);
    in.age = number(v.patient->age, 0);
    in.target = number(ClinicTargetInr, 1);
    const BrainOutcome outcome = m_engine->brain(in);

    DosingDecision d;
    if (!outcome.report_ready) {
        // No proposal (an INR the calculation refuses): the doctor holds two doses and
        // checks again after two days, as for a very high INR.
        d.calculated = false;
        d.weeklyDose = v.weeklyDose;
        d.nextControl = v.date.addDays(2);
        d.days = {0, 0};
        return d;
    }
    d.weeklyDose = m_state.new_dose;
    for (const ScheduleLine &line : m_engine->report().schedule) {
        const qint64 k = v.date.daysTo(line.date);
        if (k < 0)
            continue;
        if (d.days.size() <= size_t(k))
            d.days.resize(size_t(k) + 1, 0.0);
        const int quarters = line.suspension ? 0 : TabletCode::units(line.code);
        d.days[size_t(k)] = quarters > 0 ? 1.25 * quarters : 0.0;
    }
    d.nextControl = m_state.next_control.isValid() ? m_state.next_control
                                                   : v.date.addDays(qMax(1, m_state.interval_days));
    if (d.nextControl <= v.date)
        d.nextControl = v.date.addDays(1);
    return d;
}
