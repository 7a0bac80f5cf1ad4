#include "ReadingSaver.h"

#include "ArchiveDb.h"
#include "Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// A single-precision value as the doctor reads it (4.9, not 4.900000095), for the
// double-precision columns.
QVariant decimal(float value)
{
    return QString::number(double(value), 'g', 7).toDouble();
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

SavedReading failure(QSqlDatabase &db, const QString &text)
{
    db.rollback();
    return {false, text};
}

} // namespace

SavedReading salva_rilievo(ArchiveDb &archive, const NewReading &r)
{
    QSqlDatabase db = archive.db();
    if (!db.transaction())
        return {false, db.lastError().text()};

    QSqlQuery patient(db);
    if (!patient.prepare(QStringLiteral(
            "UPDATE clienti SET last_check = ?, last_inr = ?, status = ?, referto = ?, "
            "res_txt_1 = CASE WHEN res_txt_1 IS NULL OR res_txt_1 = '' THEN ? ELSE res_txt_1 END "
            "WHERE id = ?")))
        return failure(db, patient.lastError().text());
    patient.addBindValue(r.date);
    patient.addBindValue(decimal(r.lastInr));
    patient.addBindValue(true); // a saved reading takes the patient back into care
    patient.addBindValue(r.patientReport);
    patient.addBindValue(textOrNull(r.doctorCode));
    patient.addBindValue(r.patientId);
    if (!patient.exec())
        return failure(db, patient.lastError().text());
    // Another workstation may have deleted the patient meanwhile: no reading without him.
    if (patient.numRowsAffected() != 1)
        return failure(db, QStringLiteral("paziente non presente in archivio: ") + r.patientId);

    // What is sent elsewhere afterwards is read back by this number.
    const bool postgres = archive.database().dialect().isPostgres();
    QSqlQuery reading(db);
    if (!reading.prepare(
            QStringLiteral(
                "INSERT INTO rilievi (id, data, valore, dose_pre, dose_new, next_check, intervallo, referto, "
                "res_log_1, res_num_1, res_txt_1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") +
            (postgres ? QStringLiteral(" RETURNING codice") : QString())))
        return failure(db, reading.lastError().text());
    reading.addBindValue(r.patientId);
    reading.addBindValue(r.date);
    reading.addBindValue(decimal(r.lastInr));
    reading.addBindValue(std::round(double(r.currentDose) * 100.0) / 100.0);
    reading.addBindValue(decimal(r.newDose));
    reading.addBindValue(r.nextCheck.isValid() ? QVariant(r.nextCheck) : QVariant(QMetaType(QMetaType::QDate)));
    reading.addBindValue(r.interval);
    reading.addBindValue(r.reportRtf);
    reading.addBindValue(r.acenocoumarol || r.vitaminKAlert);
    reading.addBindValue(decimal(r.adjustment));
    reading.addBindValue(textOrNull(r.weekPattern));
    if (!reading.exec())
        return failure(db, reading.lastError().text());
    const int codice =
        postgres ? (reading.next() ? reading.value(0).toInt() : 0) : reading.lastInsertId().toInt();
    reading.finish();

    if (!db.commit())
        return failure(db, db.lastError().text());
    return {true, {}, codice};
}

bool recomputesCoverage(const std::optional<LastReading> &asLoaded)
{
    return asLoaded && asLoaded->date.isValid() && asLoaded->date >= QDate(1980, 1, 1);
}
