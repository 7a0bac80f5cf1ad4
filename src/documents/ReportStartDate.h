#pragma once

#include <QDate>
#include <QString>

/// The first day of the report's calendar, which the doctor may move back a little (a
/// result that came in a few days ago) or forward.
namespace ReportStartDate {

/// Days back the start may lie: a date 5 or more days before today is refused.
constexpr int maxDaysBack = 4;

/// True when `date` may start the report: not 5 or more days before `today`.
bool accepted(const QDate &date, const QDate &today);

/// The question that confirms a chosen date: "il referto partirà da " and the date in the
/// long Italian form ("lunedì 2 marzo 2026").
QString confirmation(const QDate &date);

/// The message of a refused date.
QString refusal();

} // namespace ReportStartDate
