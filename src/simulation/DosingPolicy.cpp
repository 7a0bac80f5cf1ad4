#include "DosingPolicy.h"

#include <cmath>

QDate clinicWeekday(const QDate &date)
{
    if (date.dayOfWeek() == Qt::Saturday)
        return date.addDays(2);
    if (date.dayOfWeek() == Qt::Sunday)
        return date.addDays(1);
    return date;
}

std::vector<double> evenWeek(double weeklyDose, int days, int suspensionDays)
{
    const long quarters = std::lround(std::max(0.0, weeklyDose) / 1.25);
    std::vector<double> out;
    for (int d = 0; d < days; ++d) {
        if (d < suspensionDays) {
            out.push_back(0);
            continue;
        }
        const int k = (d - suspensionDays) % 7;
        out.push_back(1.25 * double(quarters / 7 + (k < quarters % 7 ? 1 : 0)));
    }
    return out;
}
