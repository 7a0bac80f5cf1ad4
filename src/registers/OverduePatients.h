#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

/// An active patient whose next control is due: the one his latest reading set.
struct OverduePatient {
    QString id;
    QString cognome;
    QString nome;
    QString telephone; ///< the telephone, or the mobile when there is none (both when both)
    bool acenocoumarol = false;
    QDate lastDate;
    double lastInr = 0;
    QDate nextCheck;
    int daysOverdue = 0; ///< today minus the control date; negative when it is still ahead
};

/// The patients to recall ("pazienti da richiamare"): a patient lost to follow-up is the
/// most dangerous one.
namespace OverduePatients {

/// Active patients whose latest reading (by date, then by entry) set a control date up to
/// `withinDays` days after today (0: the date has passed or is today), the most overdue
/// first. Patients without readings or without a control date are not listed. Nothing on
/// failure, with the driver's text in `error`.
std::optional<QList<OverduePatient>> list(Database &archive, const QDate &today, int withinDays,
                                          QString *error = nullptr);

/// The grid's headings.
const QStringList &headings();
/// The cells of a patient, numbers with `separator`.
QStringList cells(const OverduePatient &patient, QChar separator);
/// The list as an HTML table for printing, with its title and the day.
QString html(const QList<OverduePatient> &patients, const QDate &today, int withinDays, QChar separator);

} // namespace OverduePatients
