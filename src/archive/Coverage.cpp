#include "Coverage.h"

#include "Database.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The counts walk the line in double-precision steps from single-precision INR values: the
// counts at exact boundaries depend on this arithmetic, so it is kept as it is. With sane
// values the loops end within the interval's length plus one step; the cap only stops a
// stall on absurd values (a step too small to move a huge INR).
double intervalLength(const QDate &r, const QDate &s)
{
    return double(s.daysTo(r));
}

} // namespace

double daysAtOrAboveMin(float min, float a, float b, const QDate &r, const QDate &s)
{
    const double length = intervalLength(r, s);
    // Out of date order the step would be negative and the climb would never end.
    if (!(length > 0))
        return 0;
    if (a >= min && b >= min)
        return length;
    if (a == b || (a < min && b < min))
        return 0;
    const float difference = std::fabs(a - b);
    const double step = double(difference) / length;
    double v = double(std::min(a, b));
    qint64 k = 0;
    const qint64 cap = qint64(length) + 2;
    while (v < double(min) && k < cap) {
        v = v + step;
        ++k;
    }
    // The stepping can take one step more than the interval has days (1.1 to 2.0 in 21
    // days ends a hair below 2.0): an interval gives between none and all of its days.
    return std::clamp(length - double(k), 0.0, length);
}

double daysAboveMax(float /*min*/, float max, float a, float b, const QDate &r, const QDate &s)
{
    const double length = intervalLength(r, s);
    if (!(length > 0))
        return 0;
    if (a >= max && b >= max)
        return length;
    if (a == b || (a < max && b < max))
        return 0;
    const float difference = std::fabs(a - b);
    const double step = double(difference) / length;
    const double high = double(std::max(a, b));
    double v = double(std::min(a, b));
    qint64 k = 0;
    qint64 steps = 0;
    const qint64 cap = qint64(length) + 2;
    while (v <= high && steps < cap) {
        v = v + step;
        ++steps;
        if (v > double(max))
            ++k;
    }
    // The climb goes one step past the higher value: never more days than the interval.
    return std::min(double(k), length);
}

std::optional<Coverage> check_copertura(const QList<CoverageReading> &readings, float min, float max)
{
    if (readings.size() < 2)
        return std::nullopt;
    Coverage c;
    const qint64 total = readings.last().date.daysTo(readings.first().date);
    // Zero days: nothing to show. Negative (the latest entered dated before the first):
    // no meaningful share either, and a negative percentage would draw a bar backwards.
    if (total <= 0 || total > std::numeric_limits<qint32>::max())
        return std::nullopt;
    c.totalDays = qint32(total);

    double atOrAbove = 0;
    double above = 0;
    for (qsizetype i = 0; i + 1 < readings.size(); ++i) {
        const CoverageReading &later = readings.at(i);
        const CoverageReading &earlier = readings.at(i + 1);
        atOrAbove += daysAtOrAboveMin(min, later.inr, earlier.inr, later.date, earlier.date);
        above += daysAboveMax(min, max, later.inr, earlier.inr, later.date, earlier.date);
    }
    c.daysAtOrAboveMin = int(std::lround(atOrAbove));
    c.coverage = float(100.0 * atOrAbove / double(c.totalDays));
    c.daysAboveMax = above;
    c.overRange = float(100.0 * above / double(c.totalDays));
    c.timeInRange = timeInRange(readings, min, max);
    return c;
}

TimeInRange timeInRange(const QList<CoverageReading> &readings, float min, float max)
{
    // Oldest entered first, so that the stable sort keeps the order of entry within a day.
    QList<CoverageReading> byDate;
    for (auto r = readings.crbegin(); r != readings.crend(); ++r)
        if (r->date.isValid())
            byDate.append(*r);
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const CoverageReading &x, const CoverageReading &y) { return x.date < y.date; });

    TimeInRange result;
    const double low = double(min);
    const double high = double(max);
    for (qsizetype i = 0; i + 1 < byDate.size(); ++i) {
        const CoverageReading &from = byDate.at(i);
        const CoverageReading &to = byDate.at(i + 1);
        const qint64 length = from.date.daysTo(to.date);
        // Two readings on one day: no day lies between them.
        for (qint64 t = 0; t < length; ++t) {
            const double v =
                double(from.inr) + (double(to.inr) - double(from.inr)) * double(t) / double(length);
            if (v >= low && v <= high)
                ++result.daysInRange;
        }
        result.days += length;
    }
    if (result.days > 0)
        result.percent = 100.0 * double(result.daysInRange) / double(result.days);
    return result;
}

QList<CoverageReading> readCoverageReadings(Database &archive, const QString &patientId, QString *error)
{
    QList<CoverageReading> readings;
    // A reading without an INR says nothing of the time in range.
    archive.select(QStringLiteral("SELECT data, valore FROM rilievi WHERE id = ? AND valore IS NOT NULL "
                                  "ORDER BY data DESC, codice DESC"),
                   {patientId},
                   [&readings](const QSqlQuery &q) {
                       const QDate date = sqlDate(q.value(0));
                       if (date.isValid())
                           readings.append({date, q.value(1).toFloat()});
                   },
                   error);
    return readings;
}

std::optional<Coverage> nuova_copertura(Database &archive, const QString &patientId, float min, float max,
                                        QString *error)
{
    const QList<CoverageReading> readings = readCoverageReadings(archive, patientId, error);
    if (readings.isEmpty())
        return std::nullopt;
    return check_copertura(readings, min, max);
}
