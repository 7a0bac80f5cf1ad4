#pragma once

#include <cmath>
#include <cstdint>

/// A small random generator of our own (SplitMix64): the same seed gives the same
/// numbers on every compiler and library, so the same seed gives the same figures.
class SimulationRandom {
public:
    explicit SimulationRandom(std::uint64_t seed) : m_state(seed) {}

    /// A stream of its own for each (seed, patient, purpose): patients and the kinds of
    /// events never share numbers, whatever order they are drawn in.
    static SimulationRandom stream(std::uint64_t seed, std::uint64_t patient, std::uint64_t purpose)
    {
        SimulationRandom mix(seed ^ (patient * 0x9E3779B97F4A7C15ULL) ^ (purpose * 0xD1B54A32D192ED03ULL));
        mix.next();
        return SimulationRandom(mix.next());
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }

    /// Standard normal (Box-Muller; one value a call).
    double normal()
    {
        double u = uniform();
        while (u <= 0)
            u = uniform();
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

    /// True with probability `p`.
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t m_state;
};
