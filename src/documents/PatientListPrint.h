#pragma once

#include "PrintSettings.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>

class QPagedPaintDevice;

/// One line of the printed patient list ("stampa elenco").
struct PatientListLine {
    bool active = false; ///< `status`: "A", else "I"
    QString name;        ///< `cognome` + " " + `nome`
    QString sex;
    QDate birth;
    QDate start; ///< `data_avvio`
    bool acenocoumarol = false;
    QDate lastCheck;
    QVariant lastInr; ///< null when none
    QString indication;
};

/// The printed list of all patients, active and inactive, by surname and name.
namespace PatientListPrint {

constexpr int linesPerPage = 48;

/// Every patient of the archive, ordered by surname and name; empty on failure, with the
/// driver's text in `error`.
QList<PatientListLine> read(const QSqlDatabase &archive, QString *error = nullptr);

/// The lines of each page: 48 a page.
QList<QList<PatientListLine>> pages(const QList<PatientListLine> &lines);

/// The texts of one line at its columns (1-based character columns of the list's 9-point
/// font): "n" 1, "ST" 6, "cognome e nome" 10, "sex" 40, "nascita" 45, "avvio" 61, "farm"
/// 73, "controllo" 79, "INR" 90, "diagnosi" 96. `number` is the running number.
QList<std::pair<int, QString>> columns(const PatientListLine &line, int number, QChar separator);

/// Prints the list: on each page the heading (`heading`, the report's message 0), the
/// title, today's date and the page number, the column titles, the lines, and the footer.
/// The number of pages, 0 on failure with the reason in `error`.
int print(const QList<PatientListLine> &lines, const QString &heading, const QDate &today,
          QPagedPaintDevice &device, const PageMargins &margins, QChar separator, QString *error = nullptr);

} // namespace PatientListPrint
