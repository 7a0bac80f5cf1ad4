/*
 * Looks up rows of sixteen named distribution tables, either from an SQL database or from CSV text
 * held in memory. Both sources answer the same question: the first row, in dose order, whose dose
 * is at least a requested weekly dose, with the remaining columns as day codes. tableFor maps a
 * selector and a drug to one of those names, and tableNames limits which names the SQL source will
 * splice into statement text. The SQL source keeps one prepared statement per table and rebuilds
 * it once when execution fails. The CSV source must be filled by addTable or loadFolder before
 * firstAtLeast, which throws for a table it never loaded.
 */
#include "DistributionTables.h"

#include "CsvTable.h"
#include "EngineFailure.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

const QStringList &DistributionTableSource::tableNames()
{
    // Built on the first call and returned by reference for the rest of the program; loadFolder
    // reads the files in this order.
    static const QStringList names = {QStringLiteral("tavola_ace_standard"),
                                      QStringLiteral("tavola_ace_low"),
                                      QStringLiteral("tavola_ace_high"),
                                      QStringLiteral("tavola_ace_vlow"),
                                      QStringLiteral("tavola_ace_vhigh"),
                                      QStringLiteral("ace_low_dose"),
                                      QStringLiteral("tb_w5_stand"),
                                      QStringLiteral("tb_w5_low"),
                                      QStringLiteral("tb_w5_high"),
                                      QStringLiteral("tb_w5_vlow"),
                                      QStringLiteral("tb_w5_vhigh"),
                                      QStringLiteral("sq_std"),
                                      QStringLiteral("sq_decr"),
                                      QStringLiteral("sq_incr"),
                                      QStringLiteral("sq_decrv"),
                                      QStringLiteral("sq_incrv")};
    return names;
}

QString DistributionTableSource::tableFor(const QString &selector, DrugKind drug)
{
    // Warfarin has ten selectors and acenocoumarol six: the "Q" selectors exist only here and "AL"
    // only in the other map.
    static const QHash<QString, QString> warfarin = {{QStringLiteral("S"), QStringLiteral("tb_w5_stand")},
                                                     {QStringLiteral("L"), QStringLiteral("tb_w5_low")},
                                                     {QStringLiteral("H"), QStringLiteral("tb_w5_high")},
                                                     {QStringLiteral("VL"), QStringLiteral("tb_w5_vlow")},
                                                     {QStringLiteral("VH"), QStringLiteral("tb_w5_vhigh")},
                                                     {QStringLiteral("SQ"), QStringLiteral("sq_std")},
                                                     {QStringLiteral("LQ"), QStringLiteral("sq_decr")},
                                                     {QStringLiteral("HQ"), QStringLiteral("sq_incr")},
                                                     {QStringLiteral("VLQ"), QStringLiteral("sq_decrv")},
                                                     {QStringLiteral("VHQ"), QStringLiteral("sq_incrv")}};
    static const QHash<QString, QString> acenocoumarol = {
        {QStringLiteral("S"), QStringLiteral("tavola_ace_standard")},
        {QStringLiteral("L"), QStringLiteral("tavola_ace_low")},
        {QStringLiteral("H"), QStringLiteral("tavola_ace_high")},
        {QStringLiteral("VL"), QStringLiteral("tavola_ace_vlow")},
        {QStringLiteral("VH"), QStringLiteral("tavola_ace_vhigh")},
        {QStringLiteral("AL"), QStringLiteral("ace_low_dose")}};
    // Any drug other than Warfarin uses the acenocoumarol map, and value() gives an empty string
    // for an unknown selector. For example, ("LQ", Warfarin) gives "sq_decr", but ("LQ",
    // Acenocoumarol) gives an empty string.
    return (drug == DrugKind::Warfarin ? warfarin : acenocoumarol).value(selector);
}

std::optional<DistributionRow> SqlDistributionTables::firstAtLeast(const QString &table, double dose)
{
    // The name goes into the statement text, so only the known tables are accepted.
    if (!tableNames().contains(table))
        throw EngineFailure(QStringLiteral("tabella di distribuzione sconosciuta: %1").arg(table));
    // Each table's statement is prepared once: a calculation reads one or two rows, a
    // day of calculations the same sixteen statements again and again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // operator[] inserts a default query on first use; its empty lastQuery() is how the next
        // line tells that nothing is prepared yet.
        QSqlQuery &q = m_queries[table];
        // On the retry the cached statement is rebuilt even though it was prepared before.
        if (attempt > 0 || q.lastQuery().isEmpty()) {
            q = QSqlQuery(m_db);
            q.setForwardOnly(true);
            // The table name cannot be a bound parameter, so it is placed in the text; only the
            // dose is bound. ORDER BY with LIMIT 1 gives the smallest dose not below the request.
            if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE dose >= ? ORDER BY dose LIMIT 1").arg(table))) {
                const QString text = q.lastError().text();
                // Dropping the entry means the next call starts from a fresh default query instead
                // of one that failed to prepare.
                m_queries.remove(table);
                throw EngineFailure(text);
            }
        }
        q.bindValue(0, dose);
        if (!q.exec()) {
            if (attempt == 0)
                continue; // prepared against a table that has changed since: once more
            const QString text = q.lastError().text();
            m_queries.remove(table);
            throw EngineFailure(text);
        }
        std::optional<DistributionRow> row;
        if (q.next()) {
            const QSqlRecord rec = q.record();
            // Column 0 of SELECT * is taken as the dose, and every later column in table order as
            // a day.
            row = DistributionRow{rec.value(0).toDouble(), {}};
            // Day columns by position: column k is day k.
            for (int i = 1; i < rec.count(); ++i)
                row->days << rec.value(i).toString();
        }
        // Releases the result set so the same prepared statement can be executed again on the next
        // call.
        q.finish();
        return row;
    }
    return std::nullopt;
}

bool CsvDistributionTables::loadFolder(const QString &folder, QString *error)
{
    for (const QString &table : tableNames()) {
        // QDir::filePath joins names under a ":/..." resource folder as well as under a disk
        // directory.
        QFile file(QDir(folder).filePath(table + QStringLiteral(".csv")));
        // A missing file is skipped without error, so a folder may load only some tables; asking
        // for an absent one later throws.
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        // Stops at the first malformed file, but tables added before it stay loaded.
        if (!addTable(table, QString::fromUtf8(file.readAll()), error))
            return false;
    }
    return true;
}

bool CsvDistributionTables::addTable(const QString &table, const QString &csvText, QString *error)
{
    const CsvTable csv = CsvTable::parse(csvText);
    // The header's first name must be exactly "dose"; the other header names are not checked or
    // used.
    if (csv.columns.isEmpty() || csv.columns.first() != QLatin1String("dose")) {
        if (error)
            *error = table + QStringLiteral(": manca la colonna dose");
        return false;
    }
    QList<DistributionRow> rows;
    for (const QStringList &fields : csv.rows) {
        bool ok = false;
        DistributionRow row;
        // An empty line gives an empty field, which fails to parse. Any failure rejects the whole
        // table and leaves an earlier table of that name in place.
        row.dose = fields.value(0).toDouble(&ok);
        if (!ok) {
            if (error)
                *error = table + QStringLiteral(": dose non numerica: ") + fields.value(0);
            return false;
        }
        // All remaining fields become days, so a row may hold fewer or more days than the header
        // names.
        row.days = fields.mid(1);
        rows << row;
    }
    // stable_sort keeps file order among equal doses, so firstAtLeast returns the row listed first
    // among duplicates.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DistributionRow &a, const DistributionRow &b) { return a.dose < b.dose; });
    // insert replaces any table already held under this name.
    m_tables.insert(table, rows);
    return true;
}

std::optional<DistributionRow> CsvDistributionTables::firstAtLeast(const QString &table, double dose)
{
    const auto it = m_tables.constFind(table);
    if (it == m_tables.constEnd())
        throw EngineFailure(QStringLiteral("tabella di distribuzione assente: %1").arg(table));
    // A linear scan over rows sorted by addTable. With doses 10, 12.5 and 15, a request for 11
    // gives the 12.5 row, and a request for 20 gives nothing.
    for (const DistributionRow &row : *it)
        if (row.dose >= dose)
            return row;
    return std::nullopt;
}
