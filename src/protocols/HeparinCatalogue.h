#pragma once

#include "HeparinProduct.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

/// The local table of heparin products `new_eparina` of the service database.
class HeparinCatalogue {
public:
    explicit HeparinCatalogue(QSqlDatabase service) : m_db(std::move(service)) {}

    /// The products from the first whose name is at or after `searchText` (case does
    /// not matter) to the end of the table, in name order; every product for an empty
    /// text. Empty, with the reason in `error`, when the table cannot be read.
    QList<HeparinProduct> from(const QString &searchText, QString *error = nullptr) const;

    /// Replaces every product with `products` in one transaction: on any failure the
    /// products already there stay and `error` says why.
    bool replaceAll(const QList<HeparinProduct> &products, QString *error = nullptr);

    /// Reads the products of an update file: a SQLite database holding a `new_eparina`
    /// table, or a CSV file whose first line names the columns. Both need the column
    /// `descrizione` and may have `descr_alter`, `euro_pz1` (a number, "." or ","
    /// decimal), `posologia` and `regime` (1 or 2 injections a day at therapeutic
    /// strength, or empty); other columns are ignored, and a file without `regime` reads
    /// as one that leaves it empty. A row without a name, with a price that is not a
    /// number or with another regime refuses the whole file.
    static bool readUpdateFile(const QString &path, QList<HeparinProduct> &products,
                               QString *error = nullptr);

private:
    QSqlDatabase m_db;
};
