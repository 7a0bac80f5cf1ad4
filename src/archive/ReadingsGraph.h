#pragma once

#include <QList>
#include <optional>

/// Where the INR graph of the readings browser puts its lines, points and values, in the
/// units of the picture it is drawn on (twips on screen and on paper).
///
/// Each INR counts in whole tenths; a tenth is `unit` high and the readings stand `step`
/// apart, the first at x = step. Heights grow downwards from the top of the picture.
class ReadingsGraph {
public:
    /// The graph of `inr` (oldest first) for a patient whose range ends at `max`, on a
    /// picture `width` by `height`.
    ReadingsGraph(const QList<double> &inr, float min, float max, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Each INR as whole tenths, oldest first.
    const QList<int> &tenths() const { return m_tenths; }
    /// The largest value in tenths, or the range's max when that is higher.
    int top() const { return m_top; }
    /// Height of one tenth (never below 1).
    int unit() const { return m_unit; }
    /// Distance between two readings (never below 1).
    int step() const { return m_step; }

    /// The height of a value given in tenths.
    double y(double tenths) const;
    /// Where reading `i` (0 = oldest) stands.
    double x(int i) const { return double(i + 1) * m_step; }
    /// The heights of the range lines.
    double minLine() const { return y(double(m_min) * 10); }
    double maxLine() const { return y(double(m_max) * 10); }
    /// The heights of the horizontal grid lines, top to bottom.
    QList<double> horizontalGrid() const;
    /// The positions of the vertical grid lines, one for each reading.
    QList<double> verticalGrid() const;
    /// How far down the vertical grid lines reach.
    double verticalGridBottom() const { return m_height - m_unit / 2.0; }

    /// The reading nearest to a pointer at `x` (0 = oldest), when there is one.
    std::optional<int> nearestReading(double x) const;
    /// The INR at the height `y` of the pointer.
    double inrAt(double y) const;

private:
    int m_width;
    int m_height;
    float m_min;
    float m_max;
    QList<int> m_tenths;
    int m_top = 0;
    int m_unit = 1;
    int m_step = 1;
};
