#pragma once

// The warfarin PK/PD model of Hamberg AK, Dahl ML, Barber TM et al., "A PK-PD model for
// predicting the impact of age, CYP2C9, and VKORC1 genotype on individualization of
// warfarin therapy", Clin Pharmacol Ther 2007;81:529-538 (doi:10.1038/sj.clpt.6100084).
//
// The values are those of the paper's Table 2 (S-warfarin kinetics) and Table 4 (INR
// response) as the published in-silico trials that reuse the model reproduce them:
// Ravvaz K, Weissert JA, Ruff CT, Chi CL, Tonellato PJ, "Personalized anticoagulation:
// optimizing warfarin management using genetics and simulated clinical trials", Circ
// Cardiovasc Genet 2017;10:e001804, and its reimplementation by Anzabi Zadeh et al. in
// the open `reil` library (HambergPKPD, "Hamberg et al. (2007) - Table 2 / Table 4").
// Where those reimplementations depart from the paper, the choice made here is said
// beside the value.

namespace HambergParameters {

// --- S-warfarin kinetics: two compartments, first-order absorption (Table 2) ---

/// Apparent oral clearance of S-warfarin, L/h, CYP2C9 *1/*1, typical patient of 71 years.
inline constexpr double ClearanceWildType = 0.314;
/// Fractional reduction of the clearance by CYP2C9 genotype (Table 2): *1/*2, *1/*3,
/// *2/*2, *2/*3, *3/*3.
inline constexpr double ClearanceReduction12 = 0.315;
inline constexpr double ClearanceReduction13 = 0.453;
inline constexpr double ClearanceReduction22 = 0.722;
inline constexpr double ClearanceReduction23 = 0.690;
inline constexpr double ClearanceReduction33 = 0.852;
/// Clearance falls by 0.91 % a year of age around 71 years ("approximately 9 % per
/// decade", Table 2); applied on both sides of 71 as the paper's Figure 3 implies.
inline constexpr double ClearanceAgeSlope = 0.0091;
inline constexpr double ClearanceReferenceAge = 71.0;
/// Apparent central and peripheral volumes (L), intercompartmental clearance (L/h) and
/// absorption rate constant (1/h) (Table 2).
inline constexpr double CentralVolume = 13.8;
inline constexpr double PeripheralVolume = 6.59;
inline constexpr double IntercompartmentalClearance = 0.131;
inline constexpr double AbsorptionRate = 2.0;
/// Share of S-warfarin in the racemic tablet: the model describes the S enantiomer only,
/// so half of each dose enters it (as in Ravvaz et al. 2017). The volumes and the
/// clearance are apparent (divided by the bioavailability F): no further factor applies.
inline constexpr double SFraction = 0.5;

// --- INR response: Emax model, two transit chains (Table 4) ---

inline constexpr double Emax = 1.0;
/// Hill coefficient of the Emax model.
inline constexpr double Gamma = 0.424;
/// EC50 of S-warfarin, mg/L, by VKORC1 -1639 genotype G/G, G/A, A/A.
inline constexpr double Ec50GG = 4.61;
inline constexpr double Ec50GA = 3.02;
inline constexpr double Ec50AA = 2.20;
/// Mean transit times (h) of the short chain (six compartments) and of the long one
/// (one compartment). The short chain's 11.6 h is the time through the whole chain, so
/// each of its six compartments has the rate 6 / MTT1 (Ravvaz et al. 2017; Figure 2 of
/// the paper).
inline constexpr double MeanTransitTime1 = 11.6;
inline constexpr double MeanTransitTime2 = 120.0;
inline constexpr int ShortChainCompartments = 6;
/// INR = BASE + INRmax x (1 - A6 x A7)^lambda.
inline constexpr double Lambda = 3.61;
inline constexpr double InrMax = 20.0;
/// The patient's INR before warfarin: measured in the paper, fixed at 1 by Ravvaz et al.
inline constexpr double BaselineInr = 1.0;

// --- Between-patient variability: log-normal, variances of the log (Tables 2 and 4) ---

inline constexpr double VarianceClearance = 0.310;
inline constexpr double VarianceCentralVolume = 0.262;
inline constexpr double VariancePeripheralVolume = 0.991;
inline constexpr double VarianceMeanTransitTime1 = 0.141;
inline constexpr double VarianceMeanTransitTime2 = 1.020;
inline constexpr double VarianceEc50 = 0.409;
/// Individual values are drawn within the interquartile range of each log-normal
/// distribution, as the reimplementation of Ravvaz et al. does ("restricts the log values
/// to a reasonable range"): 0.6745 standard deviations either side of the typical value.
inline constexpr double VariabilityClip = 0.6745;

} // namespace HambergParameters
