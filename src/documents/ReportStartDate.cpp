/*
 * Checks and words the report's chosen start date: a date is refused only when it lies more than
 * maxDaysBack days before today.
 */
#include "ReportStartDate.h"

#include <QLocale>

namespace ReportStartDate {

bool accepted(const QDate &date, const QDate &today)
{
    // daysTo is positive for past dates: 4 days back gives 4 and passes, 5 gives 5 and fails, and
    // any future date passes.
    return date.isValid() && date.daysTo(today) <= maxDaysBack;
}

QString confirmation(const QDate &date)
{
    return QStringLiteral("il referto partirà da ") +
           QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::LongFormat);
}

QString refusal()
{
    return QStringLiteral("la data di partenza del referto non può precedere quella odierna di oltre 5 giorni...");
}

} // namespace ReportStartDate
