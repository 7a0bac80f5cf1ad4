#pragma once

#include "ReadingsGraph.h"

#include <QFont>
#include <QPointF>
#include <QWidget>
#include <optional>

class QPainter;

/// Draws the INR graph of the readings browser on `painter`, whose units are twips: the
/// frame, the grid, the patient's range and the INR line with its points and values.
void paintReadingsGraph(QPainter &painter, const ReadingsGraph &graph, const QFont &font,
                        QChar separator = QLatin1Char(','));

/// The picture `Picture1` of the readings browser: the graph of the readings, and the
/// cross-hair (`Line1(0)`, `Line1(1)`) that follows the pointer.
class ReadingsGraphView : public QWidget {
    Q_OBJECT
public:
    explicit ReadingsGraphView(QWidget *parent = nullptr);

    /// Draws the readings (INR, oldest first) for a patient with this range.
    void setReadings(const QList<double> &inr, float min, float max);
    /// An empty picture.
    void clear();
    bool isEmpty() const { return !m_hasReadings; }
    void setDecimalSeparator(QChar separator) { m_separator = separator; }

    /// The graph as the picture stands now, in twips.
    ReadingsGraph graph() const;
    /// Where the cross-hair crosses, in pixels; nothing before the pointer entered.
    std::optional<QPointF> crossHair() const { return m_crossHair; }

Q_SIGNALS:
    /// The pointer moved to the reading `index` (0 = oldest; none when no reading is
    /// near) at the height where the INR is `inr`.
    void pointed(std::optional<int> index, double inr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<double> m_inr;
    float m_min = 0;
    float m_max = 0;
    bool m_hasReadings = false;
    QChar m_separator = QLatin1Char(',');
    std::optional<QPointF> m_crossHair;
};
