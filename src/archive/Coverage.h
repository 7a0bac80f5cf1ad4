#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

/// One reading as the coverage sees it: its date and its INR (single precision, as stored).
struct CoverageReading {
    QDate date;
    float inr = 0;
};

/// Time in therapeutic range by linear interpolation (Rosendaal): each day from one reading
/// up to the day before the next gets the INR interpolated on the straight line between the
/// two, and the share of those days with min <= INR <= max is the time in range.
struct TimeInRange {
    qint64 days = 0;        ///< interpolated days (latest date minus earliest)
    qint64 daysInRange = 0; ///< of which with min <= INR <= max
    double percent = 0;     ///< 100 x daysInRange / days; 0 when there are no days
};

/// The coverage values of a patient's readings.
struct Coverage {
    qint32 totalDays = 0;     ///< date of the latest reading minus the earliest
    int daysAtOrAboveMin = 0; ///< estimated days with INR >= min
    float coverage = 0;       ///< percent: 100 x daysAtOrAboveMin / totalDays
    double daysAboveMax = 0;  ///< estimated days with INR > max
    float overRange = 0;      ///< percent: 100 x daysAboveMax / totalDays
    TimeInRange timeInRange;  ///< the standard figure, shown beside the coverage
};

/// Days at or above `min` of the interval between a later reading (INR `a`, date `r`) and
/// the earlier one before it (INR `b`, date `s`), counted in daily steps along the straight
/// line between them. An interval of negative length (readings entered out of date order)
/// counts nothing.
double daysAtOrAboveMin(float min, float a, float b, const QDate &r, const QDate &s);

/// Days above `max` of the same interval, counted by the steps that end above `max` while
/// the value climbs from the lower INR past the higher one. `min` takes no part in the count.
double daysAboveMax(float min, float max, float a, float b, const QDate &r, const QDate &s);

/// The coverage of a patient's readings, given latest first (by date, then by entry),
/// with the patient's range. Nothing when the latest-entered reading is not later than the
/// earliest-entered one (a single reading, all on one day, or dates out of order): no
/// coverage is shown then.
std::optional<Coverage> check_copertura(const QList<CoverageReading> &readings, float min, float max);

/// Time in range of the readings, given latest entered first as for `check_copertura`. They
/// are taken by date; of two readings on one day the one entered later starts the next
/// interval.
TimeInRange timeInRange(const QList<CoverageReading> &readings, float min, float max);

/// The readings of a patient from the archive's `rilievi`, latest first (by date, then
/// by entry). Rows without a date or without an INR are left out. Empty on failure, with
/// the driver's text in `error`.
QList<CoverageReading> readCoverageReadings(Database &archive, const QString &patientId,
                                            QString *error = nullptr);

/// The coverage of a patient after a reading is saved: his readings from the archive and
/// `check_copertura` over them.
std::optional<Coverage> nuova_copertura(Database &archive, const QString &patientId, float min,
                                        float max, QString *error = nullptr);
