#include "WriteBackSource.h"

#include "ArchiveDb.h"
#include "Coverage.h"
#include "Database.h"
#include "RtfReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// A stored single-precision value as the doctor typed it (2.4, not 2.4000000953).
float single(const QVariant &v)
{
    return float(v.toDouble());
}

} // namespace

namespace WriteBackSource {

int stability(float last, float previous)
{
    const float swing = std::fabs(previous - last);
    return swing < 0.5f ? 1 : (swing <= 1.0f ? 2 : 3);
}

std::optional<WriteBackReading> fromArchive(ArchiveDb &archive, int codice, const QDateTime &now,
                                            QString *error)
{
    auto nothing = [error](const QString &why) {
        if (error)
            *error = why;
        return std::optional<WriteBackReading>();
    };
    const QSqlDatabase db = archive.db();
    QSqlQuery reading(db);
    reading.setForwardOnly(true);
    if (!reading.prepare(QStringLiteral("SELECT id, data, valore, dose_pre, dose_new, next_check, referto "
                                        "FROM rilievi WHERE codice = ?")))
        return nothing(reading.lastError().text());
    reading.addBindValue(codice);
    if (!reading.exec())
        return nothing(reading.lastError().text());
    if (!reading.next())
        return nothing(QStringLiteral("rilievo non presente in archivio: ") + QString::number(codice));
    WriteBackReading r;
    r.readingCodice = codice;
    r.patientId = reading.value(0).toString();
    r.date = reading.value(1).toDate();
    r.lastInr = single(reading.value(2));
    r.currentDose = single(reading.value(3));
    r.newDose = single(reading.value(4));
    r.nextControl = reading.value(5).toDate();
    r.reportText = RtfReader::toPlainText(reading.value(6).toString());
    r.now = now;
    reading.finish();

    QSqlQuery patient(db);
    patient.setForwardOnly(true);
    patient.prepare(QStringLiteral(
        "SELECT mille_import, mille_codice, mille_pb_code, min, max, target FROM clienti WHERE id = ?"));
    patient.addBindValue(r.patientId);
    if (!patient.exec())
        return nothing(patient.lastError().text());
    if (!patient.next())
        return nothing(QStringLiteral("paziente non presente in archivio: ") + r.patientId);
    r.milleImport = patient.value(0).toBool();
    r.milleCodice = patient.value(1).toString();
    r.milleProblemCode = patient.value(2).toString();
    // The patient's own range; without one, the target's (half a point either side).
    const float target = single(patient.value(5)) > 0 ? single(patient.value(5)) : 2.5f;
    r.rangeMin = single(patient.value(3)) > 0 ? single(patient.value(3)) : target - 0.5f;
    r.rangeMax = single(patient.value(4)) > 0 ? single(patient.value(4)) : target + 0.5f;
    patient.finish();

    // The reading before this one: by date, and of two on one day the one entered first.
    QSqlQuery previous(db);
    previous.setForwardOnly(true);
    previous.prepare(
        QStringLiteral("SELECT valore FROM rilievi WHERE id = ? AND codice <> ? AND "
                       "(data < ? OR (data = ? AND codice < ?)) ORDER BY data DESC, codice DESC"));
    previous.addBindValue(r.patientId);
    previous.addBindValue(codice);
    previous.addBindValue(r.date);
    previous.addBindValue(r.date);
    previous.addBindValue(codice);
    if (!previous.exec())
        return nothing(previous.lastError().text());
    // Without an earlier reading the INR is compared with itself: stable, nothing before.
    r.previousInr = previous.next() ? single(previous.value(0)) : 0.0f;
    r.stability = r.previousInr > 0 ? stability(r.lastInr, r.previousInr) : 1;
    previous.finish();

    r.inRange = r.lastInr >= r.rangeMin && r.lastInr <= r.rangeMax;
    QString coverageError;
    const std::optional<Coverage> coverage =
        nuova_copertura(archive.database(), r.patientId, r.rangeMin, r.rangeMax, &coverageError);
    if (!coverage && !coverageError.isEmpty())
        return nothing(coverageError);
    r.coverage = coverage ? coverage->coverage : 0.0f;
    return r;
}

} // namespace WriteBackSource
