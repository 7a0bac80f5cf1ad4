/*
 * Reads every patient from the archive's clienti table, splits the lines into pages of 48 and
 * paints them on a paged device. For each page, print writes the heading, title, date and page
 * number, column titles, the page's lines and a footer. PageWriter places each text at a character
 * column measured by an average letter width and moves down one line per call. The running number
 * continues across pages, so the second page starts at 49.
 */
#include "PatientListPrint.h"

#include "NumberFormat.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy");

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(dateFormat) : QString();
}

// All list text uses this family. The font is set before each block because PageWriter measures
// its columns with the current font.
QFont times(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Writes lines at character columns of the font in use, as the list's layout is given.
class PageWriter {
public:
    PageWriter(QPainter &painter, QPagedPaintDevice &device, const QPointF &origin)
        : m_painter(painter), m_device(device), m_origin(origin), m_y(origin.y())
    {
    }

    void setFont(const QFont &font)
    {
        m_font = font;
        m_painter.setFont(font);
    }
    void line(const QList<std::pair<int, QString>> &cells)
    {
        // Metrics are taken for the device, so widths are in its pixels, the same units as the
        // origin.
        const QFontMetricsF metrics(m_font, &m_device);
        // A column is as wide as an average letter of the font in use.
        const double column = metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) / 26.0;
        // The baseline moves down by the ascent before drawing and by the descent plus leading
        // after it, so successive calls stack lines without overlap. Columns are 1-based, so
        // column 1 starts at the origin.
        m_y += metrics.ascent();
        for (const auto &[at, text] : cells)
            m_painter.drawText(QPointF(m_origin.x() + (at - 1) * column, m_y), text);
        m_y += metrics.descent() + metrics.leading();
    }
    void text(const QString &text) { line({{1, text}}); }
    // Called on each new page, so writing restarts at the top margin.
    void reset() { m_y = m_origin.y(); }

private:
    QPainter &m_painter;
    QPagedPaintDevice &m_device;
    QPointF m_origin;
    QFont m_font;
    double m_y;
};

} // namespace

namespace PatientListPrint {

QList<PatientListLine> read(const QSqlDatabase &archive, QString *error)
{
    QList<PatientListLine> lines;
    QSqlQuery q(archive);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT status, cognome, nome, sesso, nascita, data_avvio, ace, last_check, "
                               "last_inr, diagnosi FROM clienti ORDER BY cognome, nome"))) {
        if (error)
            *error = q.lastError().text();
        // A failed query returns an empty list, with the driver's text in error.
        return lines;
    }
    while (q.next()) {
        PatientListLine l;
        l.active = q.value(0).toBool();
        l.name = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        l.sex = q.value(3).toString();
        l.birth = q.value(4).toDate();
        l.start = q.value(5).toDate();
        l.acenocoumarol = q.value(6).toBool();
        l.lastCheck = q.value(7).toDate();
        // Kept as a QVariant, so a missing INR stays null and prints as an empty cell instead of
        // 0.
        l.lastInr = q.value(8);
        l.indication = q.value(9).toString();
        lines << l;
    }
    // An error met while stepping through the rows discards the lines already read, so a partial
    // list is never returned.
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        lines.clear();
    }
    return lines;
}

QList<QList<PatientListLine>> pages(const QList<PatientListLine> &lines)
{
    QList<QList<PatientListLine>> out;
    // For example, 100 lines give pages of 48, 48 and 4, and no lines give no pages.
    for (qsizetype i = 0; i < lines.size(); i += linesPerPage)
        out << lines.mid(i, linesPerPage);
    return out;
}

QList<std::pair<int, QString>> columns(const PatientListLine &l, int number, QChar separator)
{
    const QString inr =
        l.lastInr.isNull() ? QString() : NumberFormat::general(l.lastInr.toFloat(), separator);
    return {{1, QString::number(number)},
            {6, l.active ? QStringLiteral("A") : QStringLiteral("I")},
            {10, l.name},
            {40, l.sex},
            {45, date(l.birth)},
            {61, date(l.start)},
            {73, l.acenocoumarol ? QStringLiteral("A") : QStringLiteral("C")},
            {79, date(l.lastCheck)},
            {90, inr},
            {96, l.indication}};
}

int print(const QList<PatientListLine> &lines, const QString &heading, const QDate &today,
          QPagedPaintDevice &device, const PageMargins &margins, QChar separator, QString *error)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("il dispositivo di stampa non è disponibile");
        return 0;
    }
    // The list starts at the practice's left and top margins (the painter's origin is the
    // printable area).
    const QPageLayout layout = device.pageLayout();
    // Both rectangles are computed at the horizontal resolution.
    const int resolution = device.logicalDpiX();
    const QRect paper = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    // Each margin is divided by 1440 per inch to get pixels. The printable area's offset from the
    // paper edge is then subtracted, because the painter starts there, and a negative result
    // clamps to 0. For example, 1440 at 300 dpi is 300 px, and a 25 px offset leaves an origin of
    // 275.
    const QPointF origin(std::max(0.0, margins.left * device.logicalDpiX() / 1440.0 - (printable.left() - paper.left())),
                         std::max(0.0, margins.top * device.logicalDpiY() / 1440.0 - (printable.top() - paper.top())));
    PageWriter out(painter, device, origin);
    const QString rule(145, QLatin1Char('-'));
    const QList<QList<PatientListLine>> all = pages(lines);
    int number = 0;
    for (qsizetype p = 0; p < all.size(); ++p) {
        // The first page is open from begin; each later page needs newPage and a reset to the top.
        if (p > 0) {
            device.newPage();
            out.reset();
        }
        out.setFont(times(12));
        out.text(heading);
        out.setFont(times(15, true));
        out.text(QStringLiteral("Pazienti in Terapia Anticoagulante Orale"));
        out.setFont(times(12));
        out.line({{60, today.toString(dateFormat)}, {80, QStringLiteral(" pagina: ") + QString::number(p + 1)}});
        out.text(QString());
        out.setFont(times(9));
        out.line({{1, QStringLiteral("n")},
                  {6, QStringLiteral("ST")},
                  {10, QStringLiteral("cognome e nome")},
                  {40, QStringLiteral("sex")},
                  {45, QStringLiteral("nascita")},
                  {61, QStringLiteral("avvio")},
                  {73, QStringLiteral("farm")},
                  {79, QStringLiteral("controllo")},
                  {90, QStringLiteral("INR")},
                  {96, QStringLiteral("diagnosi")}});
        out.text(rule);
        // number is incremented before use, so the first line is 1.
        for (const PatientListLine &l : all.at(p))
            out.line(columns(l, ++number, separator));
        out.text(rule);
        out.setFont(times(8, false, true));
        out.text(QStringLiteral("Velk "));
    }
    painter.end();
    // An empty list paints no page and also returns 0, with error left untouched.
    return int(all.size());
}

} // namespace PatientListPrint
