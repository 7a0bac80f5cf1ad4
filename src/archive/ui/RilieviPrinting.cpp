#include "RilieviPrinting.h"

#include "ReadingsGraph.h"
#include "ReadingsGraphView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace {

QFont timesFont(double points, QPrinter &printer, bool bold = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return QFont(font, &printer);
}

// Writes lines one under the other, as a printer that keeps its own current line.
class LineWriter {
public:
    LineWriter(QPainter &painter, QPrinter &printer) : m_painter(painter), m_printer(printer)
    {
        m_page = printer.pageLayout().paintRectPixels(printer.resolution());
    }

    void setFont(const QFont &font) { m_painter.setFont(font); }
    double lineHeight() const { return QFontMetricsF(m_painter.font(), &m_printer).lineSpacing(); }
    bool pageFull() const { return m_y + lineHeight() > m_page.height(); }
    void moveTo(double y) { m_y = y; }
    double y() const { return m_y; }

    /// One line; cells after the first stand in the printer's columns of 14 characters.
    void line(const QStringList &cells = {})
    {
        const QFontMetricsF metrics(m_painter.font(), &m_printer);
        const double column = 14 * metrics.averageCharWidth();
        for (qsizetype i = 0; i < cells.size(); ++i)
            m_painter.drawText(QPointF(double(i) * column, m_y + metrics.ascent()), cells.at(i));
        m_y += metrics.lineSpacing();
    }

    bool newPage()
    {
        m_y = 0;
        return m_printer.newPage();
    }

private:
    QPainter &m_painter;
    QPrinter &m_printer;
    QRectF m_page;
    double m_y = 0;
};

} // namespace

namespace RilieviPrinting {

bool printCard(QPrinter &printer, const QStringList &patientLines, const QList<Reading> &oldestFirst,
               QChar separator)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    LineWriter out(painter, printer);
    out.setFont(timesFont(15, printer));
    out.line({QStringLiteral("Gestione Terapia Anticoagulante Orale")});
    out.setFont(timesFont(12, printer));
    out.line();
    for (const QString &line : patientLines)
        out.line({line});
    out.line();
    const QString header = QStringLiteral("___data_____inr______dp(mg/sett)__ds(mg/sett)___");
    out.line({header});
    int onPage = 0;
    for (const Reading &r : oldestFirst) {
        // A new page after 40 readings, or sooner when a large font fills the page first.
        if (onPage == readingsPerPage || out.pageFull()) {
            out.newPage();
            out.line({header});
            onPage = 0;
        }
        out.line({r.data.toString(QStringLiteral("dd/MM/yyyy")), Readings::numberCell(r.valore, separator),
                  Readings::numberCell(r.dosePre, separator), Readings::numberCell(r.doseNew, separator)});
        ++onPage;
    }
    if (out.pageFull())
        out.newPage();
    out.line({QStringLiteral("___________________________________________")});
    out.setFont(timesFont(8, printer));
    out.line({QStringLiteral("Velk v 8.7")});
    return painter.end();
}

bool printGraph(QPrinter &printer, const ReadingsGraph &graph, const QFont &font, QChar separator,
                const QStringList &patientLines)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Twips on paper: the graph keeps the size it has on screen unless the page is narrower.
    const double scale = std::min(printer.resolution() / 1440.0, page.width() / std::max(1, graph.width()));
    painter.save();
    painter.scale(scale, scale);
    paintReadingsGraph(painter, graph, font, separator);
    painter.restore();

    LineWriter out(painter, printer);
    out.setFont(timesFont(12, printer));
    // Twelve empty lines leave room for the graph; a taller graph pushes the text below it.
    out.moveTo(std::max(12 * out.lineHeight(), graph.height() * scale + out.lineHeight()));
    for (const QString &line : patientLines) {
        if (out.pageFull())
            out.newPage();
        out.line({line});
    }
    return painter.end();
}

bool printWindow(QPrinter &printer, QWidget &window)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The window as the doctor sees it, pointer lines included, made to fit the page.
    const QPixmap picture = window.grab();
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = QSizeF(picture.size()).scaled(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), picture, QRectF(picture.rect()));
    return painter.end();
}

} // namespace RilieviPrinting
