#include "ReadingsGraphView.h"

#include "NumberFormat.h"
#include "WindowPlacement.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int twips = WindowPlacement::twipsPerPixel;
// Widths given in screen pixels, drawn in twips so that paper gets the same thickness.
constexpr double twoPixels = 2.0 * twips;
constexpr double pointRadius = 3.0 * twips;

} // namespace

void paintReadingsGraph(QPainter &painter, const ReadingsGraph &graph, const QFont &font, QChar separator)
{
    const double w = graph.width();
    const double h = graph.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The frame: 20 twips from the top and the left, 80 from the right, 100 from the bottom.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(20, 20), QPointF(w - 80, h - 100)));

    // The grid, light grey: one row for each tenth, one column for each reading.
    painter.setPen(QPen(QColor(225, 225, 225), 0));
    for (double y : graph.horizontalGrid())
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    for (double x : graph.verticalGrid())
        painter.drawLine(QPointF(x, 0), QPointF(x, graph.verticalGridBottom()));

    // The patient's range.
    painter.setPen(QPen(QColor(0, 200, 0), twoPixels));
    painter.drawLine(QPointF(0, graph.minLine()), QPointF(w, graph.minLine()));
    painter.drawLine(QPointF(0, graph.maxLine()), QPointF(w, graph.maxLine()));

    // The INR line, each point with its value written 30 twips to its left.
    const QList<int> &v = graph.tenths();
    QFont valueFont(font);
    // Points become twips (20 to the point), so the text keeps its size on paper.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    valueFont.setPixelSize(qMax(1, qRound(points * 20)));
    painter.setFont(valueFont);
    const QColor blue(0, 0, 255);
    auto point = [&](int i) {
        const QPointF at(graph.x(i), graph.y(v.at(i)));
        painter.setPen(QPen(blue, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, pointRadius, pointRadius);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(at.x() - 30, at.y(), 4000, 4000), Qt::AlignLeft | Qt::AlignTop,
                         NumberFormat::general(float(v.at(i) / 10.0), separator));
    };
    for (qsizetype i = 0; i + 1 < v.size(); ++i) {
        painter.setPen(QPen(blue, twoPixels, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(graph.x(int(i)), graph.y(v.at(i))),
                         QPointF(graph.x(int(i) + 1), graph.y(v.at(i + 1))));
        if (i == 0)
            point(0);
        point(int(i) + 1);
    }
    // A single reading has no line, but the doctor still sees where it stands.
    if (v.size() == 1)
        point(0);
    painter.restore();
}

ReadingsGraphView::ReadingsGraphView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
}

void ReadingsGraphView::setReadings(const QList<double> &inr, float min, float max)
{
    m_inr = inr;
    m_min = min;
    m_max = max;
    m_hasReadings = !inr.isEmpty();
    update();
}

void ReadingsGraphView::clear()
{
    m_inr.clear();
    m_hasReadings = false;
    m_crossHair.reset();
    update();
}

ReadingsGraph ReadingsGraphView::graph() const
{
    return ReadingsGraph(m_inr, m_min, m_max, width() * twips, height() * twips);
}

void ReadingsGraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_hasReadings)
        return;
    painter.save();
    painter.scale(1.0 / twips, 1.0 / twips);
    paintReadingsGraph(painter, graph(), font(), m_separator);
    painter.restore();
    if (m_crossHair) {
        painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter.drawLine(QPointF(m_crossHair->x(), 0), QPointF(m_crossHair->x(), height()));
        painter.drawLine(QPointF(0, m_crossHair->y()), QPointF(width(), m_crossHair->y()));
    }
}

void ReadingsGraphView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_hasReadings)
        return;
    const QPointF at = event->position();
    // The cross-hair stands 30 twips right of and below the pointer, so it never hides
    // the point under it.
    m_crossHair = at + QPointF(30.0 / twips, 30.0 / twips);
    update();
    const ReadingsGraph g = graph();
    Q_EMIT pointed(g.nearestReading(at.x() * twips), g.inrAt(at.y() * twips));
}
