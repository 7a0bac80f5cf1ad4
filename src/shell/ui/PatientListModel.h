#pragma once

#include "PatientList.h"

#include <QAbstractTableModel>

/// The patient list `g1`: row number, full name, date of birth and the hidden id;
/// patients linked to Millewin are tinted.
class PatientListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Name, Birth, Id, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<PatientListRow> rows);
    const PatientListRow &row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<PatientListRow> m_rows;
};
