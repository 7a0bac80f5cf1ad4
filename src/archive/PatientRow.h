#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

class ArchiveDb;

/// One whole row of `clienti`, read by exact id. A column an older archive lacks reads
/// as null, like an empty value, so one missing column never stops a reader.
class PatientRow {
public:
    /// The row with this id; nothing when no row has it or it cannot be read (then with
    /// the driver's text in `error`).
    static std::optional<PatientRow> read(ArchiveDb &archive, const QString &id, QString *error = nullptr);

    QVariant value(const char *column) const;

private:
    explicit PatientRow(const QSqlRecord &record) : m_record(record) {}
    QSqlRecord m_record;
};
