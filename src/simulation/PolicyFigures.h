#pragma once

#include "PatientOutcome.h"

#include <QJsonObject>
#include <QString>
#include <array>
#include <optional>
#include <vector>

/// The figures of one policy over the virtual patients.
struct PolicyFigures {
    QString key;   ///< "model", "compare", "simple_rule", "limit"
    QString label; ///< Italian name for people
    int patients = 0;
    /// Time in range 2-3 (Rosendaal, over the INRs measured), percent of patient-days.
    double ttr = 0;
    /// Mean TTR of each quarter of the patients, from the worst to the best.
    std::array<double, 4> ttrQuartiles{};
    double timeAbove45 = 0; ///< percent of time, Rosendaal
    double timeBelow15 = 0;
    /// The same three from the model's own daily INR (no measurement, no interpolation).
    double trueTtr = 0;
    double trueAbove45 = 0;
    double trueBelow15 = 0;
    double controlsPerPatientYear = 0;
    std::optional<double> daysToStable; ///< median; nothing when most patients never get there
    double neverStable = 0;             ///< percent of patients without a stable week
    std::array<double, 5> weeklyDose{}; ///< final weekly dose: 10th, 25th, 50th, 75th, 90th centile
    std::array<int, 10> ttrHistogram{}; ///< patients by TTR: 0-10 %, ..., 90-100 %
    int uncalculated = 0;               ///< controls without a proposal of the dose model

    static PolicyFigures from(const QString &key, const QString &label, const std::vector<PatientOutcome> &outcomes);
    QJsonObject toJson() const;
};
