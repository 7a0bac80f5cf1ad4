#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

/// A read-only grid whose cells a function writes when the view asks for them: large lists
/// cost no item per cell.
class FunctionTableModel : public QAbstractTableModel {
public:
    using Cell = std::function<QString(int row, int column)>;

    explicit FunctionTableModel(QStringList headings, QObject *parent = nullptr);

    /// Shows `rows` rows whose cells `cell` gives.
    void reset(int rows, Cell cell);
    /// The whole grid as tab-separated text: the headings, then each row, lines ended by CR LF.
    QString text() const;
    /// The headings and the rows, cell by cell.
    QList<QStringList> cells() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    int m_rows = 0;
    Cell m_cell;
};
