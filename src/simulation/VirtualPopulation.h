#pragma once

#include "PatientTraits.h"

#include <cstdint>

/// The virtual patients of a clinic: European genotype frequencies, the model's
/// between-patient variability, and the ages of an anticoagulation clinic's patients.
class VirtualPopulation {
public:
    /// Allele frequencies of the European super-population of the 1000 Genomes Project,
    /// as tabulated in PubMed Central article PMC6562764, Table 1: CYP2C9*2 12.4 %, *3
    /// 7.3 %, VKORC1 -1639A 38.8 %. Genotypes follow Hardy-Weinberg.
    static constexpr double Cyp2c9Star2 = 0.124;
    static constexpr double Cyp2c9Star3 = 0.073;
    static constexpr double Vkorc1A = 0.388;
    /// Ages: normal around 72 years (standard deviation 10) kept between 40 and 95, the
    /// elderly patients with atrial fibrillation who make most of a practice's patients
    /// on warfarin (a choice of ours, not a figure of the model).
    static constexpr double MeanAge = 72;
    static constexpr double AgeDeviation = 10;
    static constexpr double MinAge = 40;
    static constexpr double MaxAge = 95;

    explicit VirtualPopulation(std::uint64_t seed) : m_seed(seed) {}

    /// Patient `index` (0, 1, ...): always the same for the same seed.
    PatientTraits patient(int index) const;

    /// Share of a CYP2C9 or VKORC1 genotype in the population.
    static double share(Cyp2c9 genotype);
    static double share(Vkorc1 genotype);

private:
    std::uint64_t m_seed;
};
