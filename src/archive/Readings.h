#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class QSqlDatabase;

/// One row of `rilievi` as the readings browser lists and edits it.
struct Reading {
    int codice = 0;
    QString id;
    QDate data;
    std::optional<double> valore; ///< the INR; none in a row without one (an import, a partner archive)
    double dosePre = 0; ///< `dose_pre`, mg/week
    double doseNew = 0; ///< `dose_new`, mg/week
};

/// The four editing boxes of the browser as the doctor typed them.
struct ReadingInput {
    QString date;
    QString inr;
    QString dosePre;
    QString doseNew;
};

/// A reading's values once the boxes have passed the checks.
struct ReadingValues {
    QDate date;
    double inr = 0;
    double dosePre = 0;
    double doseNew = 0;
};

/// The box a refused input sends the doctor back to, with the message he reads.
struct ReadingRefusal {
    enum class Box { Date, Inr, DosePre, DoseNew };
    Box box = Box::Date;
    QString message;
};

/// Mean and sample standard deviation of the INR and of the weekly dose before each reading,
/// over the readings that have an INR.
struct ReadingStatistics {
    int count = 0;
    double meanInr = 0;
    double meanDose = 0;
    std::optional<double> sdInr;  ///< none with fewer than two readings
    std::optional<double> sdDose; ///< none with fewer than two readings
};

class Database;

namespace Readings {

/// The list shows at most this many readings; the graph and the figures use them all.
constexpr int listLimit = 99;

/// A patient's readings, latest first: by date, and of two on one day the one entered
/// later first. With `since`, only those dated on or after it. Empty on failure, with
/// the driver's text in `error`.
QList<Reading> forPatient(const QSqlDatabase &archive, const QString &patientId,
                          const std::optional<QDate> &since = std::nullopt, QString *error = nullptr);

/// The INR values of a patient's latest `count` readings that have one, latest first (of
/// two on one day the one entered later first). Empty when there are none or on failure
/// (then with the driver's text in `error`).
QList<float> latestInr(Database &archive, const QString &patientId, int count, QString *error = nullptr);

/// The rich text stored with a reading (`referto`); nothing when the reading is gone.
std::optional<QString> storedReport(const QSqlDatabase &archive, int codice);

/// A date typed as day, month and year ("5/3/2026", "05-03-2026", "5.3.26"); a
/// two-digit year is 2000-2029 below 30 and 1930-1999 from 30 up.
std::optional<QDate> parseDate(const QString &text);

/// The checks of a new or corrected reading, in the order the doctor meets them: the
/// date, the INR (0.5 to 10), the dose before and the new dose (0 to 180), ends included.
std::variant<ReadingValues, ReadingRefusal> check(const ReadingInput &input);

/// Adds a reading for the patient; false (and the driver's text) on failure.
bool insert(const QSqlDatabase &archive, const QString &patientId, const ReadingValues &values,
            QString *error = nullptr);
/// Rewrites date, INR and doses of the patient's reading `codice`; its other columns stay.
/// The number of readings changed: 0 when it is no longer in the archive, -1 on failure.
int update(const QSqlDatabase &archive, const QString &patientId, int codice, const ReadingValues &values,
           QString *error = nullptr);
/// Deletes the patient's reading `codice`. The number deleted, or -1 on failure.
int remove(const QSqlDatabase &archive, const QString &patientId, int codice, QString *error = nullptr);

/// Means and sample standard deviations over the readings; a reading without an INR is
/// left out, as the database's own aggregates leave out a missing value.
ReadingStatistics statistics(const QList<Reading> &readings);

/// The list's date cell: "DD-MM-YYYY hh:nn".
QString dateCell(const QDate &date);
/// A number of the list: its shortest form with the user's decimal separator.
QString numberCell(double value, QChar separator);
/// The same for a value that may be missing: empty then.
QString numberCell(const std::optional<double> &value, QChar separator);

/// The list as the clipboard gets it: the header and each row, the cells "data", "INR",
/// "prec." and "nuova" each followed by a TAB, every line ended by a CR.
QString gridText(const QList<Reading> &rows, QChar separator);

} // namespace Readings
