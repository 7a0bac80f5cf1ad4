#pragma once

#include <array>

/// The seven curves of the dose model, numbered as their records in `modello`.
enum class ModelCurveId {
    DoseVariation = 1,          ///< % distance of the INR from the target -> % of the dose
    TrendMultiplier,            ///< |last - previous| INR, favourable trend -> multiplier
    InrSwingMultiplier,         ///< |previous - last| INR -> multiplier
    AgeFactorAbove,             ///< age, INR above target -> multiplier
    AgeFactorBelow,             ///< age, INR at or below target -> multiplier
    HighDoseLimitWarfarin,      ///< weekly dose -> multiplier
    HighDoseLimitAcenocoumarol, ///< weekly dose -> multiplier
};

/// One curve of the model: six points with non-decreasing abscissae.
struct ModelCurve {
    std::array<double, 6> x{};
    std::array<double, 6> y{};

    /// The curve at `q`, through all six points (`interpola` with n = 6).
    float at(double q) const;
};
