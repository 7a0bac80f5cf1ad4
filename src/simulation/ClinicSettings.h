#pragma once

#include <QDate>
#include <cstdint>

/// How a run of the virtual clinic is set up.
struct ClinicSettings {
    int patients = 1000;
    int days = 365;
    std::uint64_t seed = 1;
    double missedDoseRate = 0.05; ///< chance a day that the evening dose is forgotten
    double inrCv = 0.05;          ///< coefficient of variation of the INR measurement
    QDate start = QDate(2026, 1, 5); ///< a Monday; patient i starts i mod 5 days later
    int threads = 0;              ///< 0: every core
};
