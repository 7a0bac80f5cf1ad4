#pragma once

#include <cstdint>
#include <vector>

/// What happens to a virtual patient whatever the doctor does, drawn once so that every
/// policy meets the same events: the doses he forgets, the error of each day's INR
/// measurement, and the weeks when his sensitivity changes.
struct PatientEvents {
    std::vector<char> missedDose;      ///< by day: the evening dose is forgotten
    std::vector<double> inrError;      ///< by day: factor on the INR measured that day
    std::vector<double> sensitivity;   ///< by day: factor on the EC50 (1 = his own)

    /// A sensitivity step: about once a year (the chance of a new step on any day is
    /// 1/365), lasting two to six weeks, EC50 multiplied by 0.6 to 0.8 (an interacting
    /// drug: the INR rises) or 1.25 to 1.65 (a diet rich in vitamin K: it falls), either
    /// with equal chance.
    static constexpr double StepsPerYear = 1.0;

    /// The events of patient `index` over `days` days: doses missed with probability
    /// `missedDoseRate` a day, measurements with a log-normal error of coefficient of
    /// variation `inrCv`.
    static PatientEvents draw(std::uint64_t seed, int index, int days, double missedDoseRate, double inrCv);
};
