#include "PolicyFigures.h"

#include "DosingPolicy.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double percent(double part, double whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

double centile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    const double pos = p * double(sorted.size() - 1);
    const size_t i = size_t(std::floor(pos));
    const double f = pos - double(i);
    return i + 1 < sorted.size() ? sorted[i] * (1 - f) + sorted[i + 1] * f : sorted[i];
}

QJsonValue rounded(double v, int decimals = 1)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

} // namespace

PolicyFigures PolicyFigures::from(const QString &key, const QString &label, const std::vector<PatientOutcome> &outcomes)
{
    PolicyFigures f;
    f.key = key;
    f.label = label;
    f.patients = int(outcomes.size());
    // Strictly above 4.5 and strictly below 1.5, with the same interpolation as the range.
    const float above45 = std::nextafter(4.5f, std::numeric_limits<float>::max());
    const float below15 = std::nextafter(1.5f, 0.0f);
    qint64 days = 0, inRange = 0, high = 0, low = 0;
    qint64 trueDays = 0, trueIn = 0, trueHigh = 0, trueLow = 0;
    double controls = 0;
    std::vector<double> patientTtr, stable, doses;
    int never = 0;
    for (const PatientOutcome &o : outcomes) {
        const TimeInRange range = timeInRange(o.readings, float(ClinicRangeMin), float(ClinicRangeMax));
        days += range.days;
        inRange += range.daysInRange;
        high += timeInRange(o.readings, above45, std::numeric_limits<float>::max()).daysInRange;
        low += timeInRange(o.readings, 0.0f, below15).daysInRange;
        trueDays += o.days;
        trueIn += o.trueDaysInRange;
        trueHigh += o.trueDaysAbove45;
        trueLow += o.trueDaysBelow15;
        controls += o.controls;
        patientTtr.push_back(range.percent);
        f.ttrHistogram[size_t(std::clamp(int(range.percent / 10.0), 0, 9))] += 1;
        if (o.daysToStable >= 0)
            stable.push_back(o.daysToStable);
        else {
            stable.push_back(std::numeric_limits<double>::infinity());
            ++never;
        }
        doses.push_back(o.finalWeeklyDose);
        f.uncalculated += o.uncalculated;
    }
    f.ttr = percent(double(inRange), double(days));
    f.timeAbove45 = percent(double(high), double(days));
    f.timeBelow15 = percent(double(low), double(days));
    f.trueTtr = percent(double(trueIn), double(trueDays));
    f.trueAbove45 = percent(double(trueHigh), double(trueDays));
    f.trueBelow15 = percent(double(trueLow), double(trueDays));
    f.controlsPerPatientYear = trueDays > 0 ? controls * 365.0 / double(trueDays) : 0;
    f.neverStable = percent(never, double(outcomes.size()));

    std::sort(patientTtr.begin(), patientTtr.end());
    const size_t n = patientTtr.size();
    for (size_t q = 0; q < 4 && n > 0; ++q) {
        const size_t from = q * n / 4, to = std::max(from + 1, (q + 1) * n / 4);
        double sum = 0;
        for (size_t i = from; i < to && i < n; ++i)
            sum += patientTtr[i];
        f.ttrQuartiles[q] = sum / double(std::min(to, n) - from);
    }
    std::sort(stable.begin(), stable.end());
    if (!stable.empty()) {
        const double median = centile(stable, 0.5);
        if (std::isfinite(median))
            f.daysToStable = median;
    }
    std::sort(doses.begin(), doses.end());
    const double ps[5] = {0.10, 0.25, 0.50, 0.75, 0.90};
    for (size_t i = 0; i < 5; ++i)
        f.weeklyDose[i] = centile(doses, ps[i]);
    return f;
}

QJsonObject PolicyFigures::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("label")] = label;
    o[QStringLiteral("patients")] = patients;
    o[QStringLiteral("ttr")] = rounded(ttr);
    QJsonArray quartiles;
    for (double q : ttrQuartiles)
        quartiles.append(rounded(q));
    o[QStringLiteral("ttr_quartiles")] = quartiles;
    o[QStringLiteral("time_above_4_5")] = rounded(timeAbove45, 2);
    o[QStringLiteral("time_below_1_5")] = rounded(timeBelow15, 2);
    o[QStringLiteral("controls_per_patient_year")] = rounded(controlsPerPatientYear);
    o[QStringLiteral("days_to_stable")] = daysToStable ? QJsonValue(rounded(*daysToStable)) : QJsonValue();
    o[QStringLiteral("never_stable")] = rounded(neverStable);
    QJsonObject model;
    model[QStringLiteral("ttr")] = rounded(trueTtr);
    model[QStringLiteral("time_above_4_5")] = rounded(trueAbove45, 2);
    model[QStringLiteral("time_below_1_5")] = rounded(trueBelow15, 2);
    o[QStringLiteral("daily_model_inr")] = model;
    QJsonObject dose;
    const char *names[5] = {"p10", "p25", "p50", "p75", "p90"};
    for (size_t i = 0; i < 5; ++i)
        dose[QString::fromLatin1(names[i])] = rounded(weeklyDose[i], 2);
    o[QStringLiteral("weekly_dose")] = dose;
    QJsonArray histogram;
    for (int c : ttrHistogram)
        histogram.append(c);
    o[QStringLiteral("ttr_histogram")] = histogram;
    o[QStringLiteral("uncalculated_controls")] = uncalculated;
    return o;
}
