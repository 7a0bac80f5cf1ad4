#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

/// One reading stored on the day, with its patient.
struct IssuedReport {
    QString cognome;
    QString nome;
    QDate birth;
    std::optional<double> inr; ///< none for a reading stored without one
};

/// The register of issued reports (`frm_accessi`): the readings stored on a day.
namespace IssuedReports {

/// The readings dated `day` with their patients, in the order they were entered, or with
/// `byId` in the order of the patients' ids. Nothing on failure, with the driver's text in
/// `error`.
std::optional<QList<IssuedReport>> forDay(Database &archive, const QDate &day, bool byId,
                                          QString *error = nullptr);

/// The list's lines, numbered from 1: number, birth date, surname filled to 20 and first
/// name, TAB between them; with `withInr` the first name filled to 20 and the INR after it.
QStringList lines(const QList<IssuedReport> &reports, bool withInr, QChar separator);

/// The exported text: the heading with the day, a ruler, the lines, a ruler and the
/// doctor's name, lines ended by CR LF.
QString exportText(const QStringList &lines, const QDate &day, const QString &doctor);

} // namespace IssuedReports
