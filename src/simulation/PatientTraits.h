#pragma once

#include <QString>

/// CYP2C9 genotype of the *1, *2 and *3 alleles.
enum class Cyp2c9 { S11, S12, S13, S22, S23, S33 };
/// VKORC1 -1639 G>A genotype.
enum class Vkorc1 { GG, GA, AA };

QString cyp2c9Name(Cyp2c9 genotype);
QString vkorc1Name(Vkorc1 genotype);

/// One virtual patient: who he is and his own values of the model's parameters.
struct PatientTraits {
    double age = 71;
    Cyp2c9 cyp2c9 = Cyp2c9::S11;
    Vkorc1 vkorc1 = Vkorc1::GG;
    double clearance = 0;       ///< S-warfarin CL/F, L/h (genotype and age applied)
    double centralVolume = 0;   ///< L
    double peripheralVolume = 0; ///< L
    double ec50 = 0;            ///< mg/L
    double meanTransitTime1 = 0; ///< h, whole short chain
    double meanTransitTime2 = 0; ///< h
    double baselineInr = 1;

    /// The typical patient of an age and genotype: every random effect at zero.
    static PatientTraits typical(double age, Cyp2c9 cyp2c9, Vkorc1 vkorc1);
};
