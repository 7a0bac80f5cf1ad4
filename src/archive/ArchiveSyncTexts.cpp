// What a synchronisation tells the doctor: its refusals, its outcome and the patient
// rows the later control replaced.
#include "ArchiveSync.h"

#include "NumberFormat.h"

QString ArchiveSync::sameFileMessage()
{
    return QStringLiteral("il database non può aggiornare sè stesso...");
}

QString ArchiveSync::stoppedMessage()
{
    return QStringLiteral("sincronizzazione interrotta: i due archivi sono rimasti com'erano");
}

QString ArchiveSync::summary(const Counts &c)
{
    if (c.nothingChanged())
        return QStringLiteral("nessuna differenza: nulla da copiare");
    auto side = [](int added, int updated, int readings, int deleted) {
        QString text = QStringLiteral("%1 pazienti aggiunti, %2 aggiornati, %3 rilievi aggiunti")
                           .arg(added)
                           .arg(updated)
                           .arg(readings);
        if (deleted > 0)
            text += QStringLiteral(", %1 rilievi cancellati perché cancellati nell'altro archivio").arg(deleted);
        return text;
    };
    return QStringLiteral("nell'archivio locale: ") +
           side(c.patientsToLocal, c.patientsUpdatedLocal, c.readingsToLocal, c.readingsDeletedLocal) +
           QStringLiteral("\nnel database sincronizzato: ") +
           side(c.patientsToPartner, c.patientsUpdatedPartner, c.readingsToPartner, c.readingsDeletedPartner);
}

QString ArchiveSync::outcomeText(const Counts &counts, QChar separator)
{
    const QStringList replaced = replacedLines(counts, separator);
    if (replaced.isEmpty())
        return summary(counts);
    return summary(counts) +
           QStringLiteral("\n\nSchede dei pazienti sostituite con valori diversi (vale la scheda con l'ultimo "
                          "controllo più recente):\n") +
           replaced.join(QLatin1Char('\n'));
}

QString ArchiveSync::valueText(const QString &column, const QVariant &value, QChar separator)
{
    if (column == QLatin1String("ace"))
        return value.toBool() ? QStringLiteral("acenocumarolo") : QStringLiteral("warfarin");
    if (column == QLatin1String("status"))
        return value.toBool() ? QStringLiteral("in terapia") : QStringLiteral("non in terapia");
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    if (column == QLatin1String("res_log_1") || column == QLatin1String("res_log_3"))
        return value.toBool() ? QStringLiteral("sì") : QStringLiteral("no");
    if (column == QLatin1String("min") || column == QLatin1String("max") || column == QLatin1String("target"))
        return NumberFormat::general(value.toFloat(), separator);
    return value.toString().trimmed();
}

QStringList ArchiveSync::replacedLines(const Counts &counts, QChar separator)
{
    QStringList lines;
    for (const ReplacedPatient &p : counts.replaced) {
        const QString won = p.localReplaced ? QStringLiteral("vale la scheda del database sincronizzato")
                                            : QStringLiteral("vale la scheda dell'archivio locale");
        for (const FieldChange &c : p.changes) {
            auto shown = [&](const QVariant &v) {
                const QString text = valueText(c.column, v, separator);
                return text.isEmpty() ? QStringLiteral("(vuoto)") : text;
            };
            lines << QStringLiteral("%1: %2 %3 → %4 (%5)")
                         .arg(p.name.isEmpty() ? p.id : p.name, c.field, shown(c.before), shown(c.after), won);
        }
    }
    return lines;
}
