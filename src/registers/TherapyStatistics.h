#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

/// One active patient's row of the therapy statistics (`frm_stat`).
struct StatisticsRow {
    QString id;
    QString initials; ///< first letter of the surname, then of the first name
    std::optional<int> age;
    QString sex;
    QDate start;  ///< first reading of the period; invalid when the period has none
    int days = 0; ///< first to last reading of the period
    int count = 0;
    double meanInr = 0;
    std::optional<double> sdInr; ///< sample deviation; none with fewer than two readings
    double meanDose = 0;         ///< mean `dose_pre`
    double coverage = 0;         ///< percent, over all of the patient's readings
    int ischaemic = 0;           ///< events "ISC"
    int haemorrhagic = 0;        ///< events "EMO"
    int otherUndesired = 0;      ///< events "IND" and "ALT"
    bool acenocoumarol = false;
    double interval = 0;               ///< mean days between controls: days / (count - 1)
    double overRange = 0;              ///< percent of days above max, over all of the patient's readings
    std::optional<double> timeInRange; ///< Rosendaal, over the period's readings
};

/// The practice's figures above the grid.
struct PracticeSummary {
    int patients = 0;        ///< active patients
    int readings = 0;        ///< readings of the period
    int patientsWithTtr = 0; ///< patients whose period gives a time in range
    std::optional<double> meanTtr;
    double shareAtLeast60 = 0; ///< percent of `patientsWithTtr`
    double shareAtLeast70 = 0;
    QList<int> histogram; ///< patients per tenth of TTR: 0-9, 10-19 ... 90-100
};

namespace TherapyStatistics {

/// Told how far the reading has gone (`done` of `total` readings); false stops it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

/// The rows of every active patient, by surname and first name, for the readings dated
/// `from` to `to`. The archive is read with a few queries over all patients (patients,
/// events by patient and type, every reading once in patient and date order), never
/// with queries per patient. Nothing on failure or when stopped, with the reason in
/// `error` (empty when stopped).
std::optional<QList<StatisticsRow>> compute(Database &archive, const QDate &from, const QDate &to,
                                            const QDate &today, const Progress &progress = {},
                                            QString *error = nullptr);

/// The 17 headings of the grid followed by "TTR".
const QStringList &headings();
/// The cells of a row (its running number first), numbers with `separator`.
QStringList cells(const StatisticsRow &row, int number, QChar separator);

/// The text copied and exported: the heading row, every patient's row and one empty
/// row, cells each followed by TAB and rows ended by CR LF; then a blank line and the
/// title line; with `legend` the three legend lines after it.
QString gridText(const QList<StatisticsRow> &rows, const QString &doctor, const QDate &today, bool legend,
                 QChar separator);

/// The grid as the spreadsheet gets it: the rows of `gridText` split into cells, then the
/// title line and the legend lines, each in the first column.
QList<QStringList> gridCells(const QList<StatisticsRow> &rows, const QString &doctor, const QDate &today,
                             bool legend, QChar separator);

/// The practice's figures over the rows.
PracticeSummary summary(const QList<StatisticsRow> &rows);

/// The legend's three lines.
const QStringList &legendLines();
/// Which events "ALT" counts, for the legend's help.
QString otherEventsNote();

} // namespace TherapyStatistics
