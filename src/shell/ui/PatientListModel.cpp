/*
 * Serves the rows handed to setRows to a table view. Each cell's display text comes from its
 * column, linked patients get a tinted name and birth cell, and the headers are centred titles.
 */
#include "PatientListModel.h"

#include <QGuiApplication>
#include <QPalette>

void PatientListModel::setRows(QList<PatientListRow> rows)
{
    // All rows are replaced at once, so attached views reread everything and drop their selection.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PatientListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PatientListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PatientListRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Number:
            // Counted, not stored: the first row shows 1.
            return index.row() + 1;
        case Name:
            return r.completo;
        case Birth:
            return r.nascita.toString(QStringLiteral("dd/MM/yyyy"));
        case Id:
            return r.id;
        default:
            return {};
        }
    }
    if (role == Qt::BackgroundRole && (index.column() == Name || index.column() == Birth))
        return QGuiApplication::palette().brush(r.linked ? QPalette::ToolTipBase : QPalette::Base);
    return {};
}

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Every horizontal section is centred, before the display role is checked.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Number:
        return QStringLiteral("n");
    case Name:
        return QStringLiteral("assistito");
    case Birth:
        return QStringLiteral("nascita");
    case Id:
        return QStringLiteral("id");
    default:
        return {};
    }
}
