#include "PatientEvents.h"

#include "SimulationRandom.h"

#include <cmath>

namespace {

enum Purpose : std::uint64_t { Missed = 2, Measurement = 3, Sensitivity = 4 };

} // namespace

PatientEvents PatientEvents::draw(std::uint64_t seed, int index, int days, double missedDoseRate, double inrCv)
{
    PatientEvents e;
    const auto n = size_t(days + 1);
    e.missedDose.assign(n, 0);
    e.inrError.assign(n, 1.0);
    e.sensitivity.assign(n, 1.0);

    SimulationRandom missed = SimulationRandom::stream(seed, std::uint64_t(index), Missed);
    for (size_t d = 0; d < n; ++d)
        e.missedDose[d] = missed.chance(missedDoseRate) ? 1 : 0;

    SimulationRandom measurement = SimulationRandom::stream(seed, std::uint64_t(index), Measurement);
    const double sigma = std::sqrt(std::log(1.0 + inrCv * inrCv));
    for (size_t d = 0; d < n; ++d)
        e.inrError[d] = std::exp(sigma * measurement.normal() - 0.5 * sigma * sigma);

    SimulationRandom steps = SimulationRandom::stream(seed, std::uint64_t(index), Sensitivity);
    for (size_t d = 0; d < n;) {
        if (!steps.chance(StepsPerYear / 365.0)) {
            ++d;
            continue;
        }
        const size_t length = size_t(14 + std::floor(steps.uniform() * 29)); // 14 to 42 days
        const bool moreSensitive = steps.chance(0.5);
        const double factor = moreSensitive ? 0.6 + 0.2 * steps.uniform() : 1.25 + 0.4 * steps.uniform();
        for (size_t k = d; k < n && k < d + length; ++k)
            e.sensitivity[k] = factor;
        d += length;
    }
    return e;
}
