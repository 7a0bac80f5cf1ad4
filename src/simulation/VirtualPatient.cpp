#include "VirtualPatient.h"

#include "HambergParameters.h"

#include <algorithm>
#include <cmath>

using namespace HambergParameters;

VirtualPatient::VirtualPatient(const PatientTraits &traits) : m_traits(traits)
{
    const double cl = traits.clearance;
    const double v1 = traits.centralVolume;
    const double v2 = traits.peripheralVolume;
    const double q = IntercompartmentalClearance;
    const double ka = AbsorptionRate;
    // Gut -> central (ka), central <-> peripheral (Q), central -> out (CL).
    std::array<std::array<double, 3>, 3> k{};
    k[0][0] = -ka;
    k[1][0] = ka;
    k[1][1] = -(cl + q) / v1;
    k[1][2] = q / v2;
    k[2][1] = q / v1;
    k[2][2] = -q / v2;
    m_pkStep = LinearStep<3>::make(k, {0, 0, 0}, StepHours);

    // Short chain: six compartments at 6 / MTT1, fed by the inflow; long chain: one at
    // 1 / MTT2, fed by the same inflow.
    const double k1 = ShortChainCompartments / traits.meanTransitTime1;
    const double k2 = 1.0 / traits.meanTransitTime2;
    std::array<std::array<double, 7>, 7> c{};
    std::array<double, 7> b{};
    for (int i = 0; i < 6; ++i) {
        c[i][i] = -k1;
        if (i > 0)
            c[i][i - 1] = k1;
    }
    b[0] = k1;
    c[6][6] = -k2;
    b[6] = k2;
    m_pdStep = LinearStep<7>::make(c, b, StepHours);

    m_pd.fill(1.0); // no drug yet: the chains stand at their baseline
    setSensitivityFactor(1.0);
}

void VirtualPatient::setSensitivityFactor(double factor)
{
    m_sensitivity = factor;
    m_ec50Gamma = std::pow(m_traits.ec50 * factor, Gamma);
    m_lastInput = input(concentration());
}

double VirtualPatient::input(double c) const
{
    if (c <= 1e-12)
        return 1.0;
    // exp and log: the library's pow takes its slow path on these values, hours on end.
    const double cg = std::exp(Gamma * std::log(c));
    return 1.0 - Emax * cg / (m_ec50Gamma + cg);
}

void VirtualPatient::takeDose(double mg)
{
    if (mg > 0)
        m_pk[0] += SFraction * mg;
}

void VirtualPatient::advance(int hours)
{
    for (int h = 0; h < hours; h += StepHours) {
        m_pkStep.apply(m_pk, 0.0);
        const double next = input(concentration());
        m_pdStep.apply(m_pd, 0.5 * (m_lastInput + next));
        m_lastInput = next;
    }
}

double VirtualPatient::inr() const
{
    const double activity = std::clamp(m_pd[5] * m_pd[6], 0.0, 1.0);
    return m_traits.baselineInr + InrMax * std::pow(1.0 - activity, Lambda);
}

double VirtualPatient::steadyStateInr(const PatientTraits &t, double mgPerDay, double sensitivityFactor)
{
    const double c = SFraction * mgPerDay / 24.0 / t.clearance;
    double u = 1.0;
    if (c > 0) {
        const double cg = std::pow(c, Gamma);
        u = 1.0 - Emax * cg / (std::pow(t.ec50 * sensitivityFactor, Gamma) + cg);
    }
    return t.baselineInr + InrMax * std::pow(1.0 - u * u, Lambda);
}

double VirtualPatient::maintenanceDose(const PatientTraits &t, double targetInr, double sensitivityFactor)
{
    if (targetInr <= t.baselineInr)
        return 0;
    double low = 0, high = 1;
    while (steadyStateInr(t, high, sensitivityFactor) < targetInr && high < 1e4)
        high *= 2;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (steadyStateInr(t, mid, sensitivityFactor) < targetInr ? low : high) = mid;
    }
    return 0.5 * (low + high);
}
