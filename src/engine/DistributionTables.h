#pragma once

#include "DrugKind.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

/// One row of a distribution table: a weekly dose and the codes of days 1 to 63.
struct DistributionRow {
    double dose = 0;
    QStringList days;
};

/// The sixteen distribution tables.
class DistributionTableSource {
public:
    virtual ~DistributionTableSource() = default;

    /// The first row (by dose) whose dose is at least `dose`; nothing when every row
    /// is below it. Throws `EngineFailure` when the table cannot be read.
    virtual std::optional<DistributionRow> firstAtLeast(const QString &table, double dose) = 0;

    /// Names of the sixteen tables.
    static const QStringList &tableNames();

    /// The table of a selector ("S", "LQ", "AL" ...) for the drug; empty when the pair
    /// has no table (a "Q" selector with acenocoumarol).
    static QString tableFor(const QString &selector, DrugKind drug);
};

/// The tables of an open service database.
class SqlDistributionTables : public DistributionTableSource {
public:
    explicit SqlDistributionTables(QSqlDatabase db) : m_db(std::move(db)) {}
    std::optional<DistributionRow> firstAtLeast(const QString &table, double dose) override;

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_queries; ///< each table's statement, prepared on first use
};

/// Tables held in memory, read from their factory CSV files (first line the column
/// names "dose,g1,...", one row a line).
class CsvDistributionTables : public DistributionTableSource {
public:
    /// Reads every "<table>.csv" found in `folder` (a directory or a ":/..." resource
    /// folder). Returns false, with the reason, when a file cannot be read.
    bool loadFolder(const QString &folder, QString *error = nullptr);
    /// Adds (or replaces) one table from CSV text.
    bool addTable(const QString &table, const QString &csvText, QString *error = nullptr);

    std::optional<DistributionRow> firstAtLeast(const QString &table, double dose) override;
    const QList<DistributionRow> rows(const QString &table) const { return m_tables.value(table); }

private:
    QHash<QString, QList<DistributionRow>> m_tables;
};
