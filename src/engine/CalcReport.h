#pragma once

#include <QDate>
#include <QList>
#include <QString>

/// One day of the schedule.
struct ScheduleLine {
    QDate date;
    QString code;    ///< the table or pattern code; "n"/"0" for a suspension day
    QString text;    ///< what the day says, as written in the report line
    QString picture; ///< tablet picture of the HTML report; empty when none
    bool suspension = false;
    QString pageText; ///< what the day's row of the report page says
};

/// The report body of one calculation, as plain text: lines end in CR (schedule) or
/// CR LF (blocks), as the report area lays them out.
struct CalcReport {
    QString body;        ///< heading, outcome, column heading, schedule, closing block
    QString summaryLine; ///< INR and dose summary, empty when switched off
    QList<ScheduleLine> schedule;
    QString tableName;  ///< the distribution table used; empty for a manual schedule
    bool ready = false; ///< composed completely: may be printed and stored

    /// The whole report text: the body, then the summary line.
    QString text() const { return body + summaryLine + QStringLiteral("\r\n"); }
};
