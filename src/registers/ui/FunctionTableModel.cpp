#include "FunctionTableModel.h"

FunctionTableModel::FunctionTableModel(QStringList headings, QObject *parent)
    : QAbstractTableModel(parent), m_headings(std::move(headings))
{
}

void FunctionTableModel::reset(int rows, Cell cell)
{
    beginResetModel();
    m_rows = rows;
    m_cell = std::move(cell);
    endResetModel();
}

QList<QStringList> FunctionTableModel::cells() const
{
    QList<QStringList> out;
    out.reserve(m_rows + 1);
    out.append(m_headings);
    for (int r = 0; r < m_rows; ++r) {
        QStringList row;
        for (int c = 0; c < m_headings.size(); ++c)
            row << m_cell(r, c);
        out.append(row);
    }
    return out;
}

QString FunctionTableModel::text() const
{
    QString out;
    for (const QStringList &row : cells())
        out += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return out;
}

int FunctionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FunctionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant FunctionTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || !m_cell)
        return {};
    return m_cell(index.row(), index.column());
}

QVariant FunctionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_headings.value(section);
}
