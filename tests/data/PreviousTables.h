#pragma once

#include "CsvTable.h"
#include "Database.h"

#include <QFile>
#include <QStringList>

// Turns the factory distribution tables of `db` into those of the previous factory
// version: the fixture holds the rows that differed, in the previous version's form.
inline bool makePreviousFactoryTables(Database &db)
{
    QFile file(qEnvironmentVariable("VELK_SOURCE_DIR") +
               QStringLiteral("/tests/data/fixtures/distribution_tables_previous.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const CsvTable csv = CsvTable::parse(QString::fromUtf8(file.readAll()));
    for (const QStringList &row : csv.rows) {
        QStringList sets;
        QVariantList values;
        for (int k = 1; k <= 63; ++k) {
            sets << QStringLiteral("g%1 = ?").arg(k);
            values << row.value(k + 1);
        }
        values << row.value(1).toDouble();
        if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE dose = ?").arg(row.value(0), sets.join(QLatin1Char(','))),
                     values))
            return false;
    }
    return !csv.rows.isEmpty();
}
