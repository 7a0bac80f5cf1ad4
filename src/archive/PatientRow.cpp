#include "PatientRow.h"

#include "ArchiveDb.h"

#include <QSqlQuery>

std::optional<PatientRow> PatientRow::read(ArchiveDb &archive, const QString &id)
{
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM clienti WHERE id = ?")))
        return std::nullopt;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return PatientRow(q.record());
}

QVariant PatientRow::value(const char *column) const
{
    const int i = m_record.indexOf(QLatin1String(column));
    return i < 0 ? QVariant() : m_record.value(i);
}
