#pragma once

#include "PrintSettings.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

/// Prints rich text page by page inside the practice's margins: the report of the main
/// window, a stored report, the documents of the special protocols.
namespace RichTextPrinter {

/// The drawing rectangle in twips on a page of `page` twips whose printable area starts
/// `offset` twips from the paper's corner (the printer's unprintable offsets): left =
/// left margin - offset x, top = top margin - offset y, right = page width - right margin
/// - offset x, bottom = page height - bottom margin - offset y.
QRectF drawingRect(const PageMargins &margins, const QSizeF &page, const QPointF &offset);

/// Prints the document on the device (a printer or a PDF writer, whose painter starts at
/// the printable area): as much text as fits into the drawing rectangle, then a new page
/// from the next line, until the text ends. The number of pages, or 0 with the reason in
/// `error` when nothing could be printed (no room between the margins, the device
/// refused the painter).
int print(const QTextDocument &document, QPagedPaintDevice &device, const PageMargins &margins,
          QString *error = nullptr);

} // namespace RichTextPrinter
