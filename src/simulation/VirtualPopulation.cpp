#include "VirtualPopulation.h"

#include "HambergParameters.h"
#include "SimulationRandom.h"

#include <algorithm>
#include <cmath>

namespace {

enum Purpose : std::uint64_t { Traits = 1 };

// A log-normal individual value around the typical one, kept within the interquartile
// range of its distribution.
double individual(SimulationRandom &random, double typical, double variance)
{
    const double z = std::clamp(random.normal(), -HambergParameters::VariabilityClip,
                                HambergParameters::VariabilityClip);
    return typical * std::exp(z * std::sqrt(variance));
}

template <typename Genotype, size_t N>
Genotype pick(SimulationRandom &random, const Genotype (&genotypes)[N])
{
    double u = random.uniform();
    for (size_t i = 0; i + 1 < N; ++i) {
        u -= VirtualPopulation::share(genotypes[i]);
        if (u < 0)
            return genotypes[i];
    }
    return genotypes[N - 1];
}

} // namespace

double VirtualPopulation::share(Cyp2c9 g)
{
    const double p2 = Cyp2c9Star2, p3 = Cyp2c9Star3, p1 = 1.0 - p2 - p3;
    switch (g) {
    case Cyp2c9::S11: return p1 * p1;
    case Cyp2c9::S12: return 2 * p1 * p2;
    case Cyp2c9::S13: return 2 * p1 * p3;
    case Cyp2c9::S22: return p2 * p2;
    case Cyp2c9::S23: return 2 * p2 * p3;
    case Cyp2c9::S33: return p3 * p3;
    }
    return 0;
}

double VirtualPopulation::share(Vkorc1 g)
{
    const double a = Vkorc1A, gg = 1.0 - a;
    switch (g) {
    case Vkorc1::GG: return gg * gg;
    case Vkorc1::GA: return 2 * gg * a;
    case Vkorc1::AA: return a * a;
    }
    return 0;
}

PatientTraits VirtualPopulation::patient(int index) const
{
    using namespace HambergParameters;
    SimulationRandom random = SimulationRandom::stream(m_seed, std::uint64_t(index), Traits);
    const double age = std::clamp(MeanAge + AgeDeviation * random.normal(), MinAge, MaxAge);
    static const Cyp2c9 cyps[] = {Cyp2c9::S11, Cyp2c9::S12, Cyp2c9::S13, Cyp2c9::S22, Cyp2c9::S23, Cyp2c9::S33};
    static const Vkorc1 vks[] = {Vkorc1::GG, Vkorc1::GA, Vkorc1::AA};
    const Cyp2c9 cyp = pick(random, cyps);
    const Vkorc1 vk = pick(random, vks);
    PatientTraits t = PatientTraits::typical(std::round(age), cyp, vk);
    t.clearance = individual(random, t.clearance, VarianceClearance);
    t.centralVolume = individual(random, t.centralVolume, VarianceCentralVolume);
    t.peripheralVolume = individual(random, t.peripheralVolume, VariancePeripheralVolume);
    t.ec50 = individual(random, t.ec50, VarianceEc50);
    t.meanTransitTime1 = individual(random, t.meanTransitTime1, VarianceMeanTransitTime1);
    t.meanTransitTime2 = individual(random, t.meanTransitTime2, VarianceMeanTransitTime2);
    return t;
}
