#pragma once

#include "JetFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;

/// The tables of a Jet file as the reader process left them: a SQLite file with the
/// file's list of tables, the columns and rows of the tables asked for, and each value
/// kept as the reader gave it (a single stays a single, a date a date in UTC). The import
/// reads this file, never the Jet file itself.
class JetCopy : public JetSource {
public:
    ~JetCopy() override;
    JetCopy(const JetCopy &) = delete;
    JetCopy &operator=(const JetCopy &) = delete;

    /// Called after each thousand rows and at the end of each table.
    using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

    /// Writes into the new file `path` the list of `source`'s tables and, of those named in
    /// `wanted` (case aside), the columns and rows. False, with the reason, when a table
    /// cannot be read or the file cannot be written.
    static bool write(const JetSource &source, const QStringList &wanted, const QString &path,
                      const Progress &progress = {}, QString *error = nullptr);
    /// Opens a copy written by `write`.
    static std::unique_ptr<JetCopy> open(const QString &path, QString *error = nullptr);

    QStringList tables() const override;
    /// Only the tables that were copied have columns.
    std::optional<QList<JetColumn>> columns(const QString &table) const override;
    qint64 rowCount(const QString &table) const override;
    bool read(const QString &table, const std::function<bool(const QVariantList &row)> &row,
              QString *error = nullptr) const override;

private:
    struct Table {
        QString storedAs; ///< the copy's own table of its rows
        QList<JetColumn> columns;
        qint64 rows = 0;
    };
    explicit JetCopy(std::unique_ptr<Database> db);
    std::unique_ptr<Database> m_db;
    QStringList m_tables;
    QHash<QString, Table> m_copied;
    QHash<QString, qint64> m_rowCounts;
};
