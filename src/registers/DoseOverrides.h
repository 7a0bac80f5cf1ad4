#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

/// One patient's changes to the proposed dose in the period.
struct OverridePatient {
    QString id;
    QString name;
    int readings = 0;    ///< readings of the period
    int overrides = 0;   ///< of which with a change: a correction or a week set by hand
    int corrections = 0; ///< `res_num_1` not 0
    int manualWeeks = 0; ///< `res_txt_1` set
    double adjustmentSum = 0;
    int followed = 0;    ///< changes with a later reading
    int backInRange = 0; ///< of which with that reading's INR within the range
};

/// How often and by how much the doctor changed the proposals, and how the next INR went.
struct OverrideSummary {
    int readings = 0;
    int overrides = 0;
    int corrections = 0;
    int manualWeeks = 0;
    double meanAdjustment = 0;         ///< mean correction, over the corrections
    double meanAbsoluteAdjustment = 0; ///< mean size of the corrections
    int followedOverrides = 0;
    int inRangeAfterOverride = 0;
    int followedAccepted = 0; ///< readings without a change that have a later reading
    int inRangeAfterAccepted = 0;
    QList<OverridePatient> patients; ///< patients with at least one change, most changes first
};

/// The audit of the changes to the proposed dose ("modifiche alla dose proposta").
namespace DoseOverrides {

/// The readings dated `from` to `to`: a reading is changed when the doctor corrected the
/// proposed variation (`res_num_1` not 0) or set the week by hand (`res_txt_1`); the next
/// INR is the patient's following reading by date (also after `to`). Nothing on failure,
/// with the driver's text in `error`.
/// `progress`, when given, is told the number of readings read every few thousand and
/// stops the work (nothing is returned, `error` empty) when it answers false.
std::optional<OverrideSummary> compute(Database &archive, const QDate &from, const QDate &to,
                                       QString *error = nullptr,
                                       const std::function<bool(qint64 done)> &progress = {});

/// The figures for the whole practice, one line each.
QStringList summaryLines(const OverrideSummary &summary, QChar separator);
const QStringList &headings();
QStringList cells(const OverridePatient &patient, QChar separator);

} // namespace DoseOverrides
