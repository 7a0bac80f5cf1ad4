#pragma once

#include "DrugKind.h"

#include <QDate>
#include <QString>

/// The calculation state of the main window: inputs, the results of the dose variation,
/// the doctor's decisions and the schedule. One instance lives for the whole run.
/// Doses are in mg/week and INR values single precision, as the calculation keeps them.
struct CalcState {
    // inputs
    DrugKind drug = DrugKind::Warfarin;
    bool no_quarters = false;
    float target_inr = 2.5f;
    float range_min = 0; ///< 0: derived from the target at the next calculation
    float range_max = 0;
    float current_dose = 0;
    float previous_inr = 0;
    float last_inr = 0;
    float age = 0;
    float stored_dose = 0; ///< dose of the loaded patient's last reading (0: none)
    QString patient_name;

    // results of the dose variation
    QString explanation;
    int error_step = 0;
    bool in_range = false;
    bool favourable_trend = false;
    bool unchanged = false;
    int stability = 0; ///< 1 stable, 2 slight variations, 3 unstable
    float variation = 0;
    float min_variation = 0;

    // decisions
    bool cancelled = false;
    bool manual_distribution = false;
    float user_adjustment = 0; ///< the doctor's variation minus the computed one
    bool minimise_reentry = false;
    float new_dose = 0;

    // vitamin K and suspension
    bool vitk_alert = false;
    bool very_high_inr = false;
    int suspension_days = 0;
    QString vitk_code;

    // schedule
    QString table_selector;
    QString stability_text;
    int interval_days = 0;
    int extra_days = 0;
    int calendar_days = 0;
    QDate start_date;
    QDate next_control;
    QString week_pattern;
    int manual_days = 0; ///< schedule length of a manual distribution

    /// Clears what one calculation decides, so nothing of the previous calculation
    /// reaches the next one. Inputs, the range, the start date, the extra days and the
    /// minimise-reentry switch are the main window's and stay.
    void beginCalculation()
    {
        explanation.clear();
        error_step = 0;
        in_range = favourable_trend = unchanged = false;
        stability = 0;
        variation = 0;
        cancelled = manual_distribution = false;
        user_adjustment = 0;
        new_dose = 0;
        vitk_alert = very_high_inr = false;
        suspension_days = 0;
        vitk_code.clear();
        table_selector.clear();
        stability_text.clear();
        interval_days = calendar_days = 0;
        next_control = QDate();
        week_pattern.clear();
        manual_days = 0;
    }

    /// The main window's reset for a new calculation or patient: everything goes back
    /// to its empty value, including the loaded patient's stored dose.
    void reset(const QDate &today, bool minimiseReentryDefault, int extraDays)
    {
        *this = CalcState();
        start_date = today;
        minimise_reentry = minimiseReentryDefault;
        extra_days = extraDays;
    }
};
