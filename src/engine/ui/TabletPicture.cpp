#include "TabletPicture.h"

#include <QPainter>
#include <QPixmap>

QIcon tabletPicture(int quarters)
{
    const int d = 12; // one tablet
    const int gap = 2;
    const int slots = 4; // room for four tablets, so the pictures line up
    QPixmap pixmap(slots * (d + gap) + gap, d + 2 * gap);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge(90, 90, 90);
    p.setPen(QPen(edge, 1));
    if (quarters <= 0) {
        p.setPen(QPen(edge, 1, Qt::DotLine));
        p.drawEllipse(QRectF(gap + 0.5, gap + 0.5, d - 1, d - 1));
        return QIcon(pixmap);
    }
    const int whole = quarters / 4;
    const int rest = quarters % 4;
    int x = gap;
    for (int i = 0; i < whole && i < slots; ++i, x += d + gap) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x + 0.5, gap + 0.5, d - 1, d - 1));
        p.drawLine(QPointF(x + d / 2.0, gap + 2), QPointF(x + d / 2.0, gap + d - 2)); // the score line
    }
    if (rest > 0 && whole < slots) {
        const QRectF r(x + 0.5, gap + 0.5, d - 1, d - 1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(edge, 1, Qt::DotLine));
        p.drawEllipse(r);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::white);
        p.drawPie(r, 90 * 16, -rest * 90 * 16);
    }
    return QIcon(pixmap);
}
