#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Database;

/// What the window `frmParma` asks for the surveillance centre's report.
struct CentreReportInput {
    QString centre;   ///< "nome struttura"
    QString number;   ///< "numero centro"
    QString software; ///< "software"
    QDate from;
    QDate to;
};

/// A patient of the list "Lista pazienti".
struct CentrePatientLine {
    QString cognome;
    QString nome;
    QString weight; ///< as the archive holds it, in the general number form
    QString height;
    QString diagnosis;
};

/// A reading of the list "Lista Rilievi".
struct CentreReadingLine {
    int codice = 0;
    QDate date;
    double inr = 0;
    double dose = 0;
    QDate next;
};

/// The anonymous yearly record of the patients' therapy for an FCSA surveillance centre:
/// the document "TAOData", one block per patient with controls in the period.
namespace CentreReport {

/// The diagnosis code of an indication text ("FA", "EP", "TVP", "PVM", "PVB", "ECA"), the
/// first rule that matches the lower-case text; empty when none does.
QString diagnosisCode(const QString &diagnosi);

/// The document for the period, lines ended by CR LF. `nextPatientNumber` is the number
/// the first patient gets; it grows by 101 for each patient written (the run's counter).
/// Numbers are written with a decimal point; the centre's and the program's names keep
/// their characters, with the ones XML reserves escaped. A period without readings gives
/// the root element alone. Nothing on failure, with the driver's text in `error`.
/// `progress`, when given, is told the number of readings written every few thousand and
/// stops the report (nothing is returned, `error` empty) when it answers false.
std::optional<QString> build(Database &archive, const CentreReportInput &input, int &nextPatientNumber,
                             QString *error = nullptr, const std::function<bool(qint64 done)> &progress = {});

/// The document's bytes as the file holds them: Windows-1252, characters the code page
/// lacks as character references, followed by one CR LF.
QByteArray encode(const QString &document);

/// The file name of the report of a period: "Report" + the year of its start + ".xml".
QString fileName(const QDate &from);

/// Every patient of the archive (active or not), by surname and first name.
std::optional<QList<CentrePatientLine>> patients(Database &archive, QString *error = nullptr);
/// The readings of the period, by `codice` and then latest date first.
std::optional<QList<CentreReadingLine>> readings(Database &archive, const QDate &from, const QDate &to,
                                                 QString *error = nullptr,
                                                 const std::function<bool(qint64 done)> &progress = {});
/// The numbers (`codice`) of the readings of the period, in the order of `readings`: the
/// grid keeps these and reads the rows it shows a page at a time (`readingsBetween`).
/// `progress` as for `build`.
std::optional<QList<int>> readingCodes(Database &archive, const QDate &from, const QDate &to,
                                       QString *error = nullptr,
                                       const std::function<bool(qint64 done)> &progress = {});
/// The readings of the period numbered `first` to `last`, as `readings` gives them.
std::optional<QList<CentreReadingLine>> readingsBetween(Database &archive, const QDate &from, const QDate &to,
                                                        int first, int last, QString *error = nullptr);

} // namespace CentreReport
