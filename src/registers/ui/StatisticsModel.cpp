#include "StatisticsModel.h"

StatisticsModel::StatisticsModel(QChar separator, QObject *parent)
    : QAbstractTableModel(parent), m_separator(separator)
{
}

void StatisticsModel::setRows(QList<StatisticsRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int StatisticsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatisticsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(TherapyStatistics::headings().size());
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return TherapyStatistics::cells(m_rows.at(index.row()), index.row() + 1, m_separator)
            .value(index.column());
    if (role == Qt::TextAlignmentRole && index.column() >= 2)
        return int(Qt::AlignCenter);
    return {};
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return TherapyStatistics::headings().value(section);
    if (role == Qt::TextAlignmentRole)
        return int(section >= 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && section == 13)
        return TherapyStatistics::otherEventsNote();
    if (role == Qt::ToolTipRole && section == 17)
        return QStringLiteral("tempo nel range terapeutico (Rosendaal) sui rilievi del periodo");
    return {};
}
