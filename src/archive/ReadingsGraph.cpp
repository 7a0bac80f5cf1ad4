#include "ReadingsGraph.h"

#include <algorithm>
#include <cmath>

ReadingsGraph::ReadingsGraph(const QList<double> &inr, float min, float max, int width, int height)
    : m_width(width), m_height(height), m_min(min), m_max(max)
{
    for (double v : inr)
        m_tenths.append(int(std::lround(v * 10)));
    m_top = int(std::lround(double(max) * 10));
    for (int v : m_tenths)
        m_top = std::max(m_top, v);
    // Two tenths of room above the highest value. A picture squeezed to nothing still
    // gets a unit and a step of 1, so that the pointer's INR never divides by zero.
    m_unit = std::max(1, int(std::lround(double(height) / double(m_top + 2))));
    m_step = std::max(1, int(std::lround(double(width) / double(m_tenths.size() + 1))));
}

double ReadingsGraph::y(double tenths) const
{
    return m_height - tenths * m_unit - m_height / 100.0;
}

QList<double> ReadingsGraph::horizontalGrid() const
{
    QList<double> lines;
    for (int i = 0; i <= m_top + 4; ++i)
        lines.append(double(i) * m_unit - m_unit / 2.0);
    return lines;
}

QList<double> ReadingsGraph::verticalGrid() const
{
    QList<double> lines;
    for (qsizetype i = 1; i <= m_tenths.size(); ++i)
        lines.append(double(i) * m_step);
    return lines;
}

std::optional<int> ReadingsGraph::nearestReading(double x) const
{
    const long index = std::lround(x / m_step) - 1;
    if (index < 0 || index >= m_tenths.size())
        return std::nullopt;
    return int(index);
}

double ReadingsGraph::inrAt(double y) const
{
    return (y - m_height + m_height / 100.0) / m_unit / -10.0;
}
