#pragma once

#include "CentreReport.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>

class Database;

/// The grid "Lista Rilievi" of `frmParma`: it holds only the numbers of the period's
/// readings (a year of a large practice is hundreds of thousands of them) and reads the
/// rows the view shows from the archive a page at a time, keeping the last few pages.
class CentreReadingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CentreReadingsModel(Database &archive, QChar separator, QObject *parent = nullptr);

    /// The readings numbered `codes` (in the grid's order) of the period `from`-`to`.
    void setReadings(const QDate &from, const QDate &to, QList<int> codes);
    void clear() { setReadings({}, {}, {}); }
    /// The heading row of the grid.
    static const QStringList &headings();
    /// The cells of a row as the grid shows them.
    static QStringList cells(const CentreReadingLine &line, int row, QChar separator);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Rows in a page, and pages kept.
    static constexpr int kPageRows = 256;
    static constexpr int kPagesKept = 16;
    /// Pages read from the archive since the readings were set (tests).
    int pagesRead() const { return m_pagesRead; }

private:
    const QHash<int, CentreReadingLine> *page(int row) const;

    Database &m_archive;
    QChar m_separator;
    QDate m_from;
    QDate m_to;
    QList<int> m_codes;
    mutable QHash<int, QHash<int, CentreReadingLine>> m_pages; ///< page number -> codice -> row
    mutable QList<int> m_recent;                               ///< pages by last use, latest last
    mutable int m_pagesRead = 0;
};
