#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QBarSeries;
class QBarSet;
class QChartView;
class QValueAxis;

/// A small bar chart of the patients per tenth of time in range (0-9 %, 10-19 % … 90-100 %).
class TtrHistogram : public QWidget {
    Q_OBJECT
public:
    explicit TtrHistogram(QWidget *parent = nullptr);

    /// Ten counts, lowest tenth first.
    void setCounts(const QList<int> &counts);
    QList<int> counts() const;
    /// Several groups side by side (the virtual clinic's models), each its ten counts,
    /// with a legend; the first group is what `counts` returns.
    void setGroups(const QList<QPair<QString, QList<int>>> &groups);

private:
    QChartView *m_view = nullptr;
    void fitAxis(int top);

    QBarSeries *m_series = nullptr;
    QBarSet *m_set = nullptr;
    QValueAxis *m_axisY = nullptr;
};
