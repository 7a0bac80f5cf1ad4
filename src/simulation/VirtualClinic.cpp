#include "VirtualClinic.h"

#include "VirtualPatient.h"
#include "VirtualPopulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

double reported(double inr)
{
    return std::round(inr * 10.0) / 10.0; // the laboratory's one decimal
}

// The dose of day `k` of a printed schedule; past its end the patient goes on with its
// last week, as he would with the same weekly pattern.
double scheduled(const DosingDecision &plan, qint64 k)
{
    const auto n = qint64(plan.days.size());
    if (k < n)
        return plan.days[size_t(k)];
    if (n >= 7)
        return plan.days[size_t(n - 7 + (k - n) % 7)];
    return plan.weeklyDose / 7.0;
}

} // namespace

VirtualClinic::VirtualClinic(ClinicSettings settings, QList<ClinicPolicy> policies)
    : m_settings(settings), m_policies(std::move(policies))
{
}

PatientOutcome VirtualClinic::follow(DosingPolicy &policy, const PatientTraits &traits, const PatientEvents &events,
                                     const QDate &start, int days)
{
    PatientOutcome out;
    out.days = days;
    VirtualPatient patient(traits);
    QList<CoverageReading> readings;
    // The INR before the first tablet, recorded with the starting scheme.
    readings.append({start, float(reported(patient.inr() * events.inrError[0]))});

    DosingDecision plan = policy.start(traits, start);
    qint64 planStart = 0;
    qint64 nextControl = std::max<qint64>(1, start.daysTo(plan.nextControl));
    std::optional<double> previous;
    double weekly = plan.weeklyDose;
    const bool oracle = policy.knowsMaintenanceDose();
    double oracleFactor = -1, oracleDose = 0;
    int run = 0;

    for (int d = 0; d < days; ++d) {
        const double factor = events.sensitivity[size_t(d)];
        if (patient.sensitivityFactor() != factor)
            patient.setSensitivityFactor(factor);
        patient.advance(8); // the morning: blood is taken before the day's tablets
        const double inr = patient.inr();
        const bool inRange = inr >= ClinicRangeMin && inr <= ClinicRangeMax;
        out.trueDaysInRange += inRange ? 1 : 0;
        out.trueDaysAbove45 += inr > 4.5 ? 1 : 0;
        out.trueDaysBelow15 += inr < 1.5 ? 1 : 0;
        run = inRange ? run + 1 : 0;
        if (run == 7 && out.daysToStable < 0)
            out.daysToStable = d - 6;

        if (d > 0 && d == nextControl) {
            const QDate date = start.addDays(d);
            const double measured = reported(inr * events.inrError[size_t(d)]);
            readings.append({date, float(measured)});
            ControlVisit visit{date, measured, previous, weekly, &traits, factor};
            plan = policy.decide(visit);
            planStart = d;
            weekly = plan.weeklyDose;
            previous = measured;
            ++out.controls;
            out.uncalculated += plan.calculated ? 0 : 1;
            nextControl = d + std::max<qint64>(1, date.daysTo(plan.nextControl));
        }

        patient.advance(10); // the evening dose
        double dose = scheduled(plan, d - planStart);
        if (oracle) {
            if (factor != oracleFactor) {
                oracleFactor = factor;
                oracleDose = VirtualPatient::maintenanceDose(traits, ClinicTargetInr, factor);
            }
            dose = oracleDose;
            weekly = 7 * dose;
        }
        if (!events.missedDose[size_t(d)])
            patient.takeDose(dose);
        patient.advance(6);
    }
    // A closing INR on the last morning, so that every policy is measured over the same
    // days.
    patient.advance(8);
    readings.append({start.addDays(days), float(reported(patient.inr() * events.inrError[size_t(days)]))});
    std::reverse(readings.begin(), readings.end());
    out.readings = readings;
    out.finalWeeklyDose = weekly;
    return out;
}

std::optional<QList<PolicyFigures>> VirtualClinic::run(const std::function<void(int, int)> &progress,
                                                       const std::atomic<bool> *stop) const
{
    const int n = std::max(0, m_settings.patients);
    const int days = std::max(1, m_settings.days);
    std::vector<std::vector<PatientOutcome>> outcomes(size_t(m_policies.size()), std::vector<PatientOutcome>(size_t(n)));
    const VirtualPopulation population(m_settings.seed);
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    auto work = [&] {
        // Each thread has its own policies: its own engine, state and tables.
        std::vector<std::unique_ptr<DosingPolicy>> policies;
        for (const ClinicPolicy &p : m_policies)
            policies.push_back(p.make());
        for (int i = next++; i < n; i = next++) {
            if (stop && stop->load())
                return;
            const PatientTraits traits = population.patient(i);
            const PatientEvents events =
                PatientEvents::draw(m_settings.seed, i, days, m_settings.missedDoseRate, m_settings.inrCv);
            const QDate start = m_settings.start.addDays(i % 5);
            for (size_t p = 0; p < policies.size(); ++p)
                outcomes[p][size_t(i)] = follow(*policies[p], traits, events, start, days);
            ++done;
        }
    };

    int threads = m_settings.threads > 0 ? m_settings.threads : int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, std::max(1, n));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    if (progress) {
        // The calling thread reports while the others work.
        pool.emplace_back(work);
        while (done.load() < n && !(stop && stop->load())) {
            progress(done.load(), n);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    } else {
        work();
    }
    for (std::thread &t : pool)
        t.join();
    if (stop && stop->load())
        return std::nullopt;
    if (progress)
        progress(n, n);

    QList<PolicyFigures> figures;
    for (qsizetype p = 0; p < m_policies.size(); ++p)
        figures << PolicyFigures::from(m_policies[p].key, m_policies[p].label, outcomes[size_t(p)]);
    return figures;
}
