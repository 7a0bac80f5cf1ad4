#include "TtrHistogram.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

TtrHistogram::TtrHistogram(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("istogramma_ttr"));
    m_set = new QBarSet(QStringLiteral("pazienti"));
    for (int i = 0; i < 10; ++i)
        *m_set << 0;
    m_set->setColor(QColor(46, 125, 50));
    auto *series = new QBarSeries;
    m_series = series;
    series->append(m_set);
    series->setBarWidth(0.9);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("pazienti per TTR (%)"));
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    QStringList tenths;
    for (int i = 0; i < 10; ++i)
        tenths << QString::number(i * 10);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(tenths);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%d"));
    m_axisY->setRange(0, 1);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    series->attachAxis(m_axisY);
    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setMinimumSize(320, 170);
}

void TtrHistogram::setCounts(const QList<int> &counts)
{
    if (!m_set)
        return;
    int top = 1;
    for (int i = 0; i < 10; ++i) {
        const int n = counts.value(i);
        m_set->replace(i, n);
        top = std::max(top, n);
    }
    fitAxis(top);
}

void TtrHistogram::setGroups(const QList<QPair<QString, QList<int>>> &groups)
{
    m_series->clear();
    m_set = nullptr;
    int top = 1;
    for (const auto &group : groups) {
        auto *set = new QBarSet(group.first);
        for (int i = 0; i < 10; ++i) {
            *set << group.second.value(i);
            top = std::max(top, group.second.value(i));
        }
        m_series->append(set);
        if (!m_set)
            m_set = set;
    }
    m_view->chart()->legend()->setVisible(groups.size() > 1);
    m_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    fitAxis(top);
}

void TtrHistogram::fitAxis(int top)
{
    // Whole patients on the axis: a step of 1, 2 or 5 times a power of ten, at most five.
    int step = 1;
    for (int power = 1; step * 5 < top; power *= 10)
        for (int m : {1, 2, 5})
            if (step * 5 < top)
                step = m * power;
    const int ticks = (top + step - 1) / step;
    m_axisY->setRange(0, ticks * step);
    m_axisY->setTickCount(ticks + 1);
}

QList<int> TtrHistogram::counts() const
{
    QList<int> out;
    if (!m_set)
        return out;
    for (int i = 0; i < m_set->count(); ++i)
        out << int(m_set->at(i));
    return out;
}
