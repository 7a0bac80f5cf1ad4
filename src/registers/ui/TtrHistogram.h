#pragma once

#include <QList>
#include <QWidget>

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

private:
    QChartView *m_view = nullptr;
    QBarSet *m_set = nullptr;
    QValueAxis *m_axisY = nullptr;
};
