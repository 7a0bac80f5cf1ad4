#include "Readings.h"

#include "Database.h"
#include "NumberFormat.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

void setError(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = q.lastError().text();
}

QString refusedDose(const QString &box)
{
    return QStringLiteral("dose proposta -> ") + box + QStringLiteral(" non accettabile...");
}

// An empty dose box is a dose of 0 (readings imported without doses carry 0); text that
// is not a number is refused rather than read as 0.
std::optional<double> doseFrom(const QString &box)
{
    if (box.trimmed().isEmpty())
        return 0.0;
    return NumberFormat::parse(box);
}

bool inDoseRange(const std::optional<double> &dose)
{
    return dose && *dose >= 0 && *dose <= 180;
}

double sampleDeviation(const QList<double> &values, double mean)
{
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(values.size() - 1));
}

} // namespace

namespace Readings {

QList<Reading> forPatient(const QSqlDatabase &archive, const QString &patientId,
                          const std::optional<QDate> &since, QString *error)
{
    QList<Reading> readings;
    QSqlQuery q(archive);
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT codice, id, data, valore, dose_pre, dose_new FROM rilievi WHERE id = ?") +
        (since ? QStringLiteral(" AND data >= ?") : QString()) +
        QStringLiteral(" ORDER BY data DESC, codice DESC");
    if (!q.prepare(sql)) {
        setError(error, q);
        return readings;
    }
    q.addBindValue(patientId);
    if (since)
        q.addBindValue(*since);
    if (!q.exec()) {
        setError(error, q);
        return readings;
    }
    while (q.next()) {
        Reading r;
        r.codice = q.value(0).toInt();
        r.id = q.value(1).toString();
        r.data = q.value(2).toDate();
        if (!q.value(3).isNull())
            r.valore = q.value(3).toDouble();
        r.dosePre = q.value(4).toDouble();
        r.doseNew = q.value(5).toDouble();
        readings.append(r);
    }
    if (q.lastError().isValid()) {
        // Stopped half-way (a damaged page, a lost server): never a shorter list.
        setError(error, q);
        readings.clear();
    }
    return readings;
}

std::optional<QString> storedReport(const QSqlDatabase &archive, int codice)
{
    QSqlQuery q(archive);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT referto FROM rilievi WHERE codice = ?")))
        return std::nullopt;
    q.addBindValue(codice);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QList<float> latestInr(Database &archive, const QString &patientId, int count, QString *error)
{
    QList<float> values;
    if (!archive.select(
            QStringLiteral("SELECT valore FROM rilievi WHERE id = ? AND valore IS NOT NULL "
                           "ORDER BY data DESC, codice DESC LIMIT ?"),
            {patientId, count}, [&values](const QSqlQuery &q) { values << q.value(0).toFloat(); }, error))
        values.clear();
    return values;
}

std::optional<QDate> parseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    // A four-digit year before 1900 is a slip of the keyboard, not a reading.
    if (year < 1900)
        return std::nullopt;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::variant<ReadingValues, ReadingRefusal> check(const ReadingInput &input)
{
    using Box = ReadingRefusal::Box;
    ReadingValues values;
    const std::optional<QDate> date = parseDate(input.date);
    if (!date)
        return ReadingRefusal{Box::Date, QStringLiteral("data proposta non valida. La procedura è:\r\n"
                                                        "1) [azzera] per resettare le caselle di testo\r\n"
                                                        "2) corretta immissione dei dati richiesti\r\n"
                                                        "3) [aggiungi] per salvare")};
    values.date = *date;

    // An empty, non-positive or unreadable INR counts as 0, which the range refuses.
    values.inr = std::max(0.0, NumberFormat::parseOrZero(input.inr));
    if (!(values.inr >= 0.5 && values.inr <= 10))
        return ReadingRefusal{Box::Inr, QStringLiteral("Uhm, valore INR -> ") + input.inr +
                                            QStringLiteral(" non accettabile...")};

    const std::optional<double> before = doseFrom(input.dosePre);
    if (!inDoseRange(before))
        return ReadingRefusal{Box::DosePre, refusedDose(input.dosePre)};
    values.dosePre = *before;

    const std::optional<double> after = doseFrom(input.doseNew);
    if (!inDoseRange(after))
        return ReadingRefusal{Box::DoseNew, refusedDose(input.doseNew)};
    values.doseNew = *after;
    return values;
}

bool insert(const QSqlDatabase &archive, const QString &patientId, const ReadingValues &values,
            QString *error)
{
    QSqlQuery q(archive);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO rilievi (id, data, valore, dose_pre, dose_new) VALUES (?, ?, ?, ?, ?)"))) {
        setError(error, q);
        return false;
    }
    q.addBindValue(patientId);
    q.addBindValue(values.date);
    q.addBindValue(values.inr);
    q.addBindValue(values.dosePre);
    q.addBindValue(values.doseNew);
    if (!q.exec()) {
        setError(error, q);
        return false;
    }
    return true;
}

int update(const QSqlDatabase &archive, const QString &patientId, int codice, const ReadingValues &values,
           QString *error)
{
    QSqlQuery q(archive);
    if (!q.prepare(QStringLiteral("UPDATE rilievi SET data = ?, valore = ?, dose_pre = ?, dose_new = ? "
                                  "WHERE codice = ? AND id = ?"))) {
        setError(error, q);
        return -1;
    }
    q.addBindValue(values.date);
    q.addBindValue(values.inr);
    q.addBindValue(values.dosePre);
    q.addBindValue(values.doseNew);
    q.addBindValue(codice);
    q.addBindValue(patientId);
    if (!q.exec()) {
        setError(error, q);
        return -1;
    }
    return q.numRowsAffected();
}

int remove(const QSqlDatabase &archive, const QString &patientId, int codice, QString *error)
{
    QSqlQuery q(archive);
    if (!q.prepare(QStringLiteral("DELETE FROM rilievi WHERE codice = ? AND id = ?"))) {
        setError(error, q);
        return -1;
    }
    q.addBindValue(codice);
    q.addBindValue(patientId);
    if (!q.exec()) {
        setError(error, q);
        return -1;
    }
    return q.numRowsAffected();
}

ReadingStatistics statistics(const QList<Reading> &readings)
{
    ReadingStatistics s;
    QList<double> inr;
    QList<double> dose;
    for (const Reading &r : readings) {
        if (!r.valore)
            continue;
        inr.append(*r.valore);
        dose.append(r.dosePre);
    }
    s.count = int(inr.size());
    if (inr.isEmpty())
        return s;
    double inrSum = 0;
    double doseSum = 0;
    for (qsizetype i = 0; i < inr.size(); ++i) {
        inrSum += inr.at(i);
        doseSum += dose.at(i);
    }
    s.meanInr = inrSum / double(s.count);
    s.meanDose = doseSum / double(s.count);
    // The sample deviation needs two readings at least, as the databases' own stdev.
    if (s.count >= 2) {
        s.sdInr = sampleDeviation(inr, s.meanInr);
        s.sdDose = sampleDeviation(dose, s.meanDose);
    }
    return s;
}

QString dateCell(const QDate &date)
{
    // The archive keeps dates without time, so the time always reads 00:00.
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" 00:00");
}

QString numberCell(double value, QChar separator)
{
    // INR and doses are single-precision values: seven digits show them as typed.
    return NumberFormat::general(float(value), separator);
}

QString numberCell(const std::optional<double> &value, QChar separator)
{
    return value ? numberCell(*value, separator) : QString();
}

QString gridText(const QList<Reading> &rows, QChar separator)
{
    const QChar tab = QLatin1Char('\t');
    const QChar cr = QLatin1Char('\r');
    QString text = QStringLiteral("data") + tab + QStringLiteral("INR") + tab + QStringLiteral("prec.") +
                   tab + QStringLiteral("nuova") + tab + cr;
    for (const Reading &r : rows)
        text += dateCell(r.data) + tab + numberCell(r.valore, separator) + tab +
                numberCell(r.dosePre, separator) + tab + numberCell(r.doseNew, separator) + tab + cr;
    return text;
}

} // namespace Readings
