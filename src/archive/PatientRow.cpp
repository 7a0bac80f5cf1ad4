#include "PatientRow.h"

#include "ArchiveDb.h"
#include "Database.h"

#include <QSqlQuery>

std::optional<PatientRow> PatientRow::read(ArchiveDb &archive, const QString &id, QString *error)
{
    std::optional<PatientRow> row;
    if (!archive.database().select(
            QStringLiteral("SELECT * FROM clienti WHERE id = ?"), {id},
            [&row](const QSqlQuery &q) {
                if (!row)
                    row = PatientRow(q.record());
            },
            error))
        return std::nullopt;
    return row;
}

QVariant PatientRow::value(const char *column) const
{
    const int i = m_record.indexOf(QLatin1String(column));
    return i < 0 ? QVariant() : m_record.value(i);
}
