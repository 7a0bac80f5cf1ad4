#include "RichTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <memory>

namespace RichTextPrinter {

QRectF drawingRect(const PageMargins &margins, const QSizeF &page, const QPointF &offset)
{
    const double left = margins.left - offset.x();
    const double top = margins.top - offset.y();
    const double right = page.width() - margins.right - offset.x();
    const double bottom = page.height() - margins.bottom - offset.y();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int print(const QTextDocument &document, QPagedPaintDevice &device, const PageMargins &margins, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return 0;
    };
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    if (dpiX <= 0 || dpiY <= 0)
        return fail(QStringLiteral("risoluzione del dispositivo non valida"));
    // The printable area and the paper, in device units, as the printer reports them.
    const QPageLayout layout = device.pageLayout();
    const int resolution = int(dpiX);
    const QRect paper = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    const double toTwipsX = 1440.0 / dpiX;
    const double toTwipsY = 1440.0 / dpiY;
    const QRectF twips = drawingRect(
        margins, QSizeF(paper.width() * toTwipsX, paper.height() * toTwipsY),
        QPointF((printable.left() - paper.left()) * toTwipsX, (printable.top() - paper.top()) * toTwipsY));
    const QRectF rect(twips.left() / toTwipsX, twips.top() / toTwipsY, twips.width() / toTwipsX,
                      twips.height() / toTwipsY);
    if (!(rect.width() > 1 && rect.height() > 1))
        return fail(QStringLiteral("i margini non lasciano spazio per il testo"));

    // A copy laid out for the device: the fonts keep their points, and the layout breaks
    // the text into pages of the rectangle's height at whole lines.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(&device);
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setPadding(0);
    frame.setBorder(0);
    copy->rootFrame()->setFrameFormat(frame);
    copy->setPageSize(rect.size());
    const int pages = std::max(1, copy->pageCount());

    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("il dispositivo di stampa non è disponibile"));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.left(), rect.top() - page * rect.height());
        // The layout draws a line that merely touches the view: half a unit in from each
        // edge, the line that starts the next page is drawn there only.
        const QRectF view(0, page * rect.height() + 0.5, rect.width(), rect.height() - 1);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return pages;
}

} // namespace RichTextPrinter
