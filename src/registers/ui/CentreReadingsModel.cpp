/*
 * Table model that holds only the period's reading numbers and answers the number columns from
 * that list. The other cells come from pages of 256 rows, each read with one
 * `CentreReport::readingsBetween` call between the codes of the page's first and last rows and
 * indexed by `codice`. At most 16 pages are cached; `m_recent` orders them by use, and the least
 * recently used page is dropped first. `setReadings` resets the list, the cache and the read
 * counter together.
 */
#include "CentreReadingsModel.h"

#include "Database.h"
#include "NumberFormat.h"

CentreReadingsModel::CentreReadingsModel(Database &archive, QChar separator, QObject *parent)
    : QAbstractTableModel(parent), m_archive(archive), m_separator(separator)
{
}

void CentreReadingsModel::setReadings(const QDate &from, const QDate &to, QList<int> codes)
{
    // The reset brackets the changes so that views drop their indexes before the cached pages go.
    beginResetModel();
    m_from = from;
    m_to = to;
    m_codes = std::move(codes);
    m_pages.clear();
    m_recent.clear();
    m_pagesRead = 0;
    endResetModel();
}

const QStringList &CentreReadingsModel::headings()
{
    static const QStringList list = {QStringLiteral("n"),    QStringLiteral("codice"),
                                     QStringLiteral("data"), QStringLiteral("INR"),
                                     QStringLiteral("Dose"), QStringLiteral("controllo")};
    return list;
}

QStringList CentreReadingsModel::cells(const CentreReadingLine &l, int row, QChar separator)
{
    return {QString::number(row + 1),
            QString::number(l.codice),
            l.date.toString(QStringLiteral("dd/MM/yyyy")),
            NumberFormat::generalDouble(l.inr, separator),
            NumberFormat::generalDouble(l.dose, separator),
            l.next.toString(QStringLiteral("dd/MM/yyyy"))};
}

int CentreReadingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_codes.size());
}

int CentreReadingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headings().size());
}

const QHash<int, CentreReadingLine> *CentreReadingsModel::page(int row) const
{
    // Row 600 is page 2, from row 512; with 700 codes its last row is min(768, 700) - 1 = 699.
    const int number = row / kPageRows;
    auto found = m_pages.constFind(number);
    if (found != m_pages.cend()) {
        // A page that is already the latest is left in place, so consecutive rows of one page cost
        // no list work.
        if (m_recent.last() != number) {
            m_recent.removeOne(number);
            m_recent.append(number);
        }
        return &*found;
    }
    // One short read of the rows numbered from the page's first to its last: the number
    // is the table's key, so this costs the same anywhere in the year.
    const int first = number * kPageRows;
    const int last = std::min<int>(first + kPageRows, int(m_codes.size())) - 1;
    QHash<int, CentreReadingLine> rows;
    if (const auto lines =
            CentreReport::readingsBetween(m_archive, m_from, m_to, m_codes.at(first), m_codes.at(last))) {
        rows.reserve(lines->size());
        for (const CentreReadingLine &l : *lines)
            rows.insert(l.codice, l);
    }
    // A page that cannot be read shows empty cells until the list is made again.
    ++m_pagesRead;
    // With 16 pages kept, reading a 17th page drops the front of `m_recent`, the page unused the
    // longest.
    if (m_recent.size() >= kPagesKept)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    return &*m_pages.insert(number, std::move(rows));
}

QVariant CentreReadingsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_codes.size())
        return {};
    const int row = index.row();
    // The first two columns never touch the archive.
    if (index.column() == 0)
        return QString::number(row + 1);
    if (index.column() == 1)
        return QString::number(m_codes.at(row));
    const QHash<int, CentreReadingLine> *rows = page(row);
    // A reading changed since the list was made (no longer in the period) shows its
    // number alone.
    const auto line = rows->constFind(m_codes.at(row));
    if (line == rows->cend())
        return {};
    // `value` returns an empty string for a column beyond the six cells.
    return cells(*line, row, m_separator).value(index.column());
}

QVariant CentreReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Sections beyond the headings get an empty string.
    return headings().value(section);
}
