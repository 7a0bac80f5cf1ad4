#include "DoseOverrides.h"

#include "Database.h"
#include "NumberFormat.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// The patient's previous reading, when it lies in the period.
enum class Previous { None, Accepted, Changed };

QString percent(int part, int whole, QChar separator)
{
    if (whole <= 0)
        return QStringLiteral("n.d.");
    return NumberFormat::pattern(100.0 * part / whole, QStringLiteral("##0.0"), separator) +
           QStringLiteral(" %");
}

} // namespace

namespace DoseOverrides {

std::optional<OverrideSummary> compute(Database &archive, const QDate &from, const QDate &to, QString *error,
                                       const std::function<bool(qint64 done)> &progress)
{
    if (error)
        error->clear();
    qint64 done = 0;
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    // From the period's start on, each patient's readings with an INR in date order: a
    // reading's next INR is the row after it.
    q.prepare(
        QStringLiteral("SELECT r.id, r.data, r.valore, r.res_num_1, r.res_txt_1, c.min, c.max, c.cognome, "
                       "c.nome FROM rilievi r INNER JOIN clienti c ON c.id = r.id WHERE r.data >= ? "
                       "AND r.valore IS NOT NULL ORDER BY r.id, r.data, r.codice"));
    q.addBindValue(archive.dialect().isPostgres() ? QVariant(from) : QVariant(from.toString(Qt::ISODate)));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    OverrideSummary s;
    QList<OverridePatient> patients;
    QString current;
    bool first = true;
    Previous previous = Previous::None;
    double absoluteSum = 0;
    double sum = 0;
    while (q.next()) {
        if (progress && (++done & 0xfff) == 0 && !progress(done))
            return std::nullopt;
        const QString id = q.value(0).toString();
        if (first || id != current) {
            first = false;
            current = id;
            previous = Previous::None;
            const QString name =
                QString(q.value(7).toString().trimmed() + QLatin1Char(' ') + q.value(8).toString().trimmed());
            OverridePatient p;
            p.id = id;
            p.name = name.trimmed();
            patients.append(p);
        }
        OverridePatient &patient = patients.last();
        const QDate date = sqlDate(q.value(1));
        const double inr = q.value(2).toDouble();
        const float min = q.value(5).toFloat();
        const float max = q.value(6).toFloat();
        if (previous != Previous::None) {
            const bool inRange = inr >= double(min) && inr <= double(max);
            if (previous == Previous::Changed) {
                ++s.followedOverrides;
                ++patient.followed;
                if (inRange) {
                    ++s.inRangeAfterOverride;
                    ++patient.backInRange;
                }
            } else {
                ++s.followedAccepted;
                s.inRangeAfterAccepted += inRange ? 1 : 0;
            }
            previous = Previous::None;
        }
        if (!date.isValid() || date > to)
            continue;
        const double adjustment = q.value(3).toDouble();
        const bool corrected = !q.value(3).isNull() && adjustment != 0;
        const bool manual = !q.value(4).toString().trimmed().isEmpty();
        ++s.readings;
        ++patient.readings;
        if (corrected) {
            ++s.corrections;
            ++patient.corrections;
            patient.adjustmentSum += adjustment;
            sum += adjustment;
            absoluteSum += std::fabs(adjustment);
        }
        if (manual) {
            ++s.manualWeeks;
            ++patient.manualWeeks;
        }
        if (corrected || manual) {
            ++s.overrides;
            ++patient.overrides;
        }
        previous = corrected || manual ? Previous::Changed : Previous::Accepted;
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    if (s.corrections > 0) {
        s.meanAdjustment = sum / s.corrections;
        s.meanAbsoluteAdjustment = absoluteSum / s.corrections;
    }
    for (const OverridePatient &p : patients)
        if (p.overrides > 0)
            s.patients.append(p);
    std::stable_sort(s.patients.begin(), s.patients.end(),
                     [](const OverridePatient &a, const OverridePatient &b) {
                         return a.overrides != b.overrides ? a.overrides > b.overrides : a.name < b.name;
                     });
    return s;
}

QStringList summaryLines(const OverrideSummary &s, QChar separator)
{
    auto number = [separator](double v) {
        return NumberFormat::pattern(v, QStringLiteral("#0.0#"), separator);
    };
    return {
        QStringLiteral("rilievi nel periodo: %1").arg(s.readings),
        QStringLiteral("dose proposta modificata: %1 (%2)")
            .arg(s.overrides)
            .arg(percent(s.overrides, s.readings, separator)),
        QStringLiteral("variazione corretta: %1; settimana impostata a mano: %2")
            .arg(s.corrections)
            .arg(s.manualWeeks),
        QStringLiteral("correzione media: %1 (ampiezza media %2)")
            .arg(number(s.meanAdjustment), number(s.meanAbsoluteAdjustment)),
        QStringLiteral("INR successivo nel range dopo una modifica: %1 (su %2 con un controllo successivo)")
            .arg(percent(s.inRangeAfterOverride, s.followedOverrides, separator))
            .arg(s.followedOverrides),
        QStringLiteral("INR successivo nel range con la proposta accettata: %1 (su %2)")
            .arg(percent(s.inRangeAfterAccepted, s.followedAccepted, separator))
            .arg(s.followedAccepted)};
}

const QStringList &headings()
{
    static const QStringList list = {QStringLiteral("paziente"),          QStringLiteral("rilievi"),
                                     QStringLiteral("modifiche"),         QStringLiteral("correzioni"),
                                     QStringLiteral("settimane a mano"),  QStringLiteral("correzione media"),
                                     QStringLiteral("INR succ. in range")};
    return list;
}

QStringList cells(const OverridePatient &p, QChar separator)
{
    const QString mean = p.corrections > 0 ? NumberFormat::pattern(p.adjustmentSum / p.corrections,
                                                                   QStringLiteral("#0.0#"), separator)
                                           : QString();
    const QString after =
        p.followed > 0 ? QStringLiteral("%1 di %2").arg(p.backInRange).arg(p.followed) : QString();
    return {p.name,
            QString::number(p.readings),
            QString::number(p.overrides),
            QString::number(p.corrections),
            QString::number(p.manualWeeks),
            mean,
            after};
}

} // namespace DoseOverrides
