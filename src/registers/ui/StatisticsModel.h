#pragma once

#include "TherapyStatistics.h"

#include <QAbstractTableModel>

/// The statistics grid `g1` over the computed rows: the cells are written when the view
/// asks for them, so that tens of thousands of patients cost no item each.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatisticsModel(QChar separator, QObject *parent = nullptr);

    void setRows(QList<StatisticsRow> rows);
    const QList<StatisticsRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StatisticsRow> m_rows;
    QChar m_separator;
};
