/*
 * Builds the report page as one HTML string from the layout's 56 values and the inputs, and also
 * builds the layout editor's preview. compose sets the order: testa_htm opens the page and the
 * table, then each calendar row gets linea_htm or linea_htm_pillola, fondo_htm adds the
 * next-control and footer rows, and chiusura_htm closes the table, adds the summary box with its
 * chart for a loaded patient, and ends the page. Every styled cell takes its colours, font and
 * alignment from HtmlLayout::style, and outside text goes through esc. The object holds a
 * reference to the layout, so the layout must outlive it.
 */
#include "HtmlPage.h"

#include "NumberFormat.h"

#include <QFile>
#include <QUrl>
#include <cmath>

namespace {

// Reads the whole file as UTF-8. On failure it leaves text untouched and puts the path in error.
// This is how both the drawing library and the chart script report a missing resource.
bool readText(const QString &path, QString &text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("file non trovato: ") + path;
        return false;
    }
    text = QString::fromUtf8(f.readAll());
    return true;
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// These values land in the chart script's series, where commas separate the items. grafico_htm
// counts points by commas, so that count stays right only when every number uses a point.
QString pointNumber(float v)
{
    // the chart script is JavaScript: always a decimal point
    return NumberFormat::general(v, QLatin1Char('.'));
}

} // namespace

QString HtmlPage::resourceUrl(const QString &relative) const
{
    return QUrl::fromLocalFile(m_in.resourceFolder + QLatin1Char('/') + relative).toString();
}

bool HtmlPage::testa_htm(QString &page, QString *error)
{
    QString library;
    // The library is read before anything is appended, so on failure page is left as it was. The
    // library is then inlined in the head, so the chart script added by chiusura_htm can call it
    // without a separate file.
    if (!readText(m_in.resourceFolder + QStringLiteral("/graphics/jsgraphics.js"), library, error))
        return false;
    const HtmlLayout &L = m_layout;
    // The page is handed over as Unicode text, so it says UTF-8.
    page += QStringLiteral("<html> <head> <meta http-equiv=Content-Language content=it> ");
    page += QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    page += QStringLiteral(" <title>Velk 8.7 - Referto</title>");
    page += QStringLiteral("<script>") + library + QStringLiteral("</script>") + QStringLiteral("</head> ");
    // Layout values 0 to 3 are the page margins, written as stored, without quotes.
    page += QStringLiteral(" <body topmargin=") + L.value(0) + QStringLiteral(" leftmargin=") + L.value(1)
        + QStringLiteral(" rightmargin=") + L.value(2) + QStringLiteral(" bottommargin=") + L.value(3)
        + QStringLiteral("> ");
    // Value 41 goes in verbatim after "<table". Values 7, 8 and 9 give the border, spacing and
    // padding. Value 4 is the table width in percent, and every full-width row below reuses it.
    page += QStringLiteral("<table ") + L.value(41) + QStringLiteral(" border=") + L.value(7) + QStringLiteral(" width=")
        + L.value(4) + QStringLiteral("%") + QStringLiteral(" cellspacing=") + L.value(8)
        + QStringLiteral(" cellpadding=") + L.value(9);
    // When both the light and the dark border colours are white, only the plain border colour
    // (value 38) is written. Any other pair adds bordercolorlight and bordercolordark as well.
    if (L.value(39) == QLatin1String("FFFFFF") && L.value(40) == QLatin1String("FFFFFF"))
        page += QStringLiteral(" bordercolor=#") + L.value(38) + QStringLiteral(" >");
    else
        page += QStringLiteral(" bordercolor=#") + L.value(38) + QStringLiteral(" bordercolorlight=#") + L.value(39)
            + QStringLiteral(" bordercolordark=#") + L.value(40) + QStringLiteral(" >");

    const HtmlLayout::Style t = L.style(0);
    const QString font = QStringLiteral(" <font face=") + t.face + QStringLiteral(" color=#") + t.colour
        + QStringLiteral(" size=") + QString::number(t.htmlSize) + QStringLiteral("> ");
    // Without a logo the title cell opens the row. With a logo, an extra first cell holds the
    // picture and the title cell follows it, with the alignment placed after the font tag instead
    // of before it.
    if (!m_in.logo) {
        page += QStringLiteral("<tr> <td bgcolor=#") + t.background + QStringLiteral(" colspan=3 >") + t.align + t.bold
            + t.italic + font + esc(m_in.heading);
    } else {
        // The logo address is escaped because it sits inside a quoted attribute.
        page += QStringLiteral("<tr><td><p align=center><img border=0 src=\"")
            + esc(QUrl::fromLocalFile(m_in.logoPath).toString()) + QStringLiteral("\"></td>");
        page += QStringLiteral("<td bgcolor=#") + t.background + QStringLiteral(" colspan=3 >") + t.bold + t.italic
            + font + t.align + esc(m_in.heading);
    }
    page += QStringLiteral(" </font></b></i></u></td></tr>");

    // Element 4's style serves both the patient row and the optional message-4 row, and both span
    // the full table width.
    const HtmlLayout::Style p = L.style(4);
    const QString rowStart = QStringLiteral("<tr><td bgcolor=#") + p.background + QStringLiteral(" width=") + L.value(4)
        + QStringLiteral("% colspan=3>") + p.align + p.bold + p.italic + QStringLiteral("<font face= ") + p.face
        + QStringLiteral(" color=#") + p.colour + QStringLiteral(" size=") + QString::number(p.htmlSize)
        + QStringLiteral("> ");
    const QString spaces = QStringLiteral("&nbsp;").repeated(7);
    // The drug name comes from acenocoumarol. The form of address comes from sex: "M" gives "Sig.
    // ", and any other value, including empty, gives "Sig.ra ".
    page += rowStart + QStringLiteral("farmaco: ")
        + (m_in.acenocoumarol ? QStringLiteral("SINTROM") : QStringLiteral("COUMADIN")) + spaces
        + (m_in.sex == QLatin1String("M") ? QStringLiteral("Sig. ") : QStringLiteral("Sig.ra "))
        + esc(m_in.patientName) + QStringLiteral("</tr>");
    if (m_in.message4On)
        page += rowStart + esc(m_in.message4) + spaces + QStringLiteral("</tr>");
    return true;
}

QString HtmlPage::cell(int element, const QString &width, const QString &content, bool /*span*/) const
{
    const HtmlLayout::Style s = m_layout.style(element);
    return QStringLiteral("<td bgcolor=#") + s.background + QStringLiteral(" width=") + width + QStringLiteral(">")
        + s.align + s.bold + s.italic + QStringLiteral(" <font face= ") + s.face + QStringLiteral(" color=#") + s.colour
        + QStringLiteral(" size=") + QString::number(s.htmlSize) + QStringLiteral(">") + content
        + QStringLiteral("</td>");
}

// Uses elements 1 and 2, with widths from layout values 5 and 6; for example, "30" and "70" give
// cells of 30% and 70%.
QString HtmlPage::linea_htm(const QString &day, const QString &dose) const
{
    return QStringLiteral("<tr>") + cell(1, m_layout.value(5) + QLatin1Char('%'), esc(day), false)
        + cell(2, m_layout.value(6) + QLatin1Char('%'), QStringLiteral(" ") + esc(dose), false)
        + QStringLiteral("</tr>");
}

QString HtmlPage::linea_htm_pillola(const QString &day, const QString &dose, const QString &picture) const
{
    // A day whose code has no picture gets an empty cell: showing the previous day's
    // tablets would tell the patient to take them.
    const HtmlLayout::Style s = m_layout.style(2);
    QString image;
    if (!picture.isEmpty())
        image = QStringLiteral("<img border=0 src=\"") + resourceUrl(QStringLiteral("images/") + picture)
            + QStringLiteral("\">");
    // Fixed widths of 35, 49 and 16 percent replace values 5 and 6 here to make room for the
    // picture column. That column's cell takes element 2's background.
    return QStringLiteral("<tr> ") + cell(1, QStringLiteral("35%"), esc(day), false)
        + cell(2, QStringLiteral("49%"), QStringLiteral(" ") + esc(dose), false) + QStringLiteral("<td bgcolor=#")
        + s.background + QStringLiteral(" width=16%>") + image + QStringLiteral("</td></tr>");
}

QString HtmlPage::fondo_htm(const QString &nextControl) const
{
    // Element 5 styles the next-control row and element 3 the footer. Both rows use value 4 as
    // their width, as the patient row does.
    const HtmlLayout::Style n = m_layout.style(5);
    const HtmlLayout::Style f = m_layout.style(3);
    auto row = [this](const HtmlLayout::Style &s) -> QString {
        return QStringLiteral("<tr><td bgcolor=#") + s.background + QStringLiteral(" width=") + m_layout.value(4)
            + QStringLiteral("% colspan=3>") + s.align + s.bold + s.italic + QStringLiteral("<font face= ") + s.face
            + QStringLiteral(" color=#") + s.colour + QStringLiteral(" size=") + QString::number(s.htmlSize)
            + QStringLiteral("> ");
    };
    return row(n) + esc(nextControl) + QStringLiteral("</tr>") + row(f)
        + QStringLiteral("prospetto controllato e confermato in data ")
        + m_in.now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ore ")
        + m_in.now.time().toString(QStringLiteral("HH:mm")) + QStringLiteral("&nbsp;da ") + esc(m_in.doctorName)
        + QStringLiteral("</tr>");
}

QString HtmlPage::serie_inr() const
{
    QStringList values;
    // With no stored values, previousInr stands in for the history, so the series always has at
    // least two points.
    if (m_in.storedInr.isEmpty()) {
        values << pointNumber(m_in.previousInr);
    } else {
        // storedInr is latest first. Walking back from index min(size-1, 8) to 0 gives the nine
        // newest values, oldest first. For example, stored 2.5, 2.1, 3.2 with lastInr 2.8 come out
        // in the order 3.2, 2.1, 2.5, 2.8.
        const int last = std::min(int(m_in.storedInr.size()) - 1, 8);
        for (int i = last; i >= 0; --i)
            values << pointNumber(m_in.storedInr[i]);
    }
    values << pointNumber(m_in.lastInr);
    return QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool HtmlPage::grafico_htm(QString &script, QString *error) const
{
    if (!readText(m_in.resourceFolder + QStringLiteral("/graphics/routine.txt"), script, error))
        return false;
    const QString series = serie_inr();
    // "(_)" takes the series and "(*)" its point count, counted as commas plus one: four values
    // have three commas, so "(*)" becomes 4.
    script.replace(QStringLiteral("(_)"), series);
    script.replace(QStringLiteral("(*)"), QString::number(series.count(QLatin1Char(',')) + 1));
    // The "fill_range" placeholder becomes a filled rectangle placed from the range. For example,
    // rangeMin 2 and rangeMax 3 give y = floor(45 - 30 + 0.5) = 15 and h = floor(1 * 15) = 15.
    const int y = int(std::floor(45 - (double(m_in.rangeMax) - 1) * 15 + 0.5));
    const int h = int(std::floor((double(m_in.rangeMax) - double(m_in.rangeMin)) * 15));
    script.replace(QStringLiteral("fill_range"),
                   QStringLiteral("jg.fillRect(ax+2,ay+%1,al-2,%2);").arg(y).arg(h));
    return true;
}

bool HtmlPage::chiusura_htm(QString &page, QString *error) const
{
    page += QStringLiteral("</table><div align=center>");
    // An empty patientId (a free calculation) skips the summary box but still closes the body and
    // the page.
    if (!m_in.patientId.isEmpty()) {
        QString chart;
        if (!grafico_htm(chart, error))
            return false;
        // Numbers shown to the reader use the practice separator, unlike the chart series.
        const QChar sep = m_in.separator;
        page += QStringLiteral(" <table border=1 width=") + m_layout.value(4)
            + QStringLiteral("% cellspacing=1 bordercolor=#7F7F7F id=table2 ><tr>");
        page += QStringLiteral("<td width=60% rowspan=3><div id=myCanvas style=position:relative;height:80px;width:80px>");
        page += chart;
        page += QStringLiteral("</td><td width=20%><i><font size=2>ultimo INR</font></i></td>");
        page += QStringLiteral("<td width=20% align=center>") + NumberFormat::general(m_in.lastInr, sep)
            + QStringLiteral("</td></tr><tr><td width=20%><i>");
        page += QStringLiteral("<font size=2>dose totale</font></i></td>");
        // The total dose is followed, in brackets, by its change from currentDose, which is
        // negative when the dose is lowered.
        page += QStringLiteral("<td width=20% align=center>") + NumberFormat::general(m_in.newDose, sep)
            + QStringLiteral(" (") + NumberFormat::pattern(m_in.newDose - m_in.currentDose, QStringLiteral("##0.0#"), sep)
            + QStringLiteral(")</td></tr><tr>");
        page += QStringLiteral("<td width=20%><i><font size=2>copertura</font></i></td>");
        page += QStringLiteral("<td width=20% align=center>") + NumberFormat::pattern(m_in.coverage, QStringLiteral("###0.0#"), sep)
            + QStringLiteral("%</td></tr></table></div>");
    }
    page += QStringLiteral("</body></html>");
    return true;
}

bool HtmlPage::compose(const QList<HtmlCalendarRow> &rows, bool pictures, const QString &nextControl, QString &page,
                       QString *error)
{
    // Everything is appended to page, so the caller passes it empty. A missing library stops
    // compose before any row is written.
    if (!testa_htm(page, error))
        return false;
    for (const HtmlCalendarRow &row : rows) {
        // A suspension day always gets the plain row. Picture rows are used only for warfarin with
        // pictures on; acenocoumarol rows are always plain.
        if (row.suspension)
            page += linea_htm(row.day, row.text);
        else if (pictures && !m_in.acenocoumarol)
            page += linea_htm_pillola(row.day, row.text, row.picture);
        else
            page += linea_htm(row.day, row.text);
    }
    page += fondo_htm(nextControl);
    // If the chart script is missing, page already holds the rows and the footer, so only the
    // false result tells the caller it is incomplete.
    return chiusura_htm(page, error);
}

QString HtmlPage::previewPage(const HtmlLayout &layout, const QString &heading, const QDateTime &now)
{
    // Default inputs are enough here, because the preview uses only cell, and cell reads nothing
    // but the layout.
    HtmlPageInputs in;
    HtmlPage p(layout, in);
    const HtmlLayout &L = layout;
    // The preview repeats the head, margins and table start without the drawing library, and
    // always writes only bordercolor. It then shows one sample row per element with fixed text.
    QString page = QStringLiteral("<html> <head> <meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
                                  " <title>Velk 8.7 - Prospetto</title></head>");
    page += QStringLiteral(" <body topmargin=") + L.value(0) + QStringLiteral(" leftmargin=") + L.value(1)
        + QStringLiteral(" rightmargin=") + L.value(2) + QStringLiteral(" bottommargin=") + L.value(3)
        + QStringLiteral("> ");
    page += QStringLiteral("<table ") + L.value(41) + QStringLiteral(" border=") + L.value(7) + QStringLiteral(" width=")
        + L.value(4) + QStringLiteral("% cellspacing=") + L.value(8) + QStringLiteral(" cellpadding=") + L.value(9)
        + QStringLiteral(" bordercolor=#") + L.value(38) + QStringLiteral(" >");
    auto row = [&L](int element, const QString &content) -> QString {
        const HtmlLayout::Style s = L.style(element);
        return QStringLiteral("<tr><td bgcolor=#") + s.background + QStringLiteral(" colspan=2>") + s.align + s.bold
            + s.italic + QStringLiteral("<font face= ") + s.face + QStringLiteral(" color=#") + s.colour
            + QStringLiteral(" size=") + QString::number(s.htmlSize) + QStringLiteral(">") + content
            + QStringLiteral("</font></td></tr>");
    };
    page += row(0, esc(heading));
    page += row(4, QStringLiteral(" Trattamento Anticoagulante&nbsp;&nbsp;Sig. MARIO ROSSI"));
    page += QStringLiteral("<tr>") + p.cell(1, L.value(5) + QLatin1Char('%'), QStringLiteral(" mercoledì 31 dicembre"), false)
        + p.cell(2, L.value(6) + QLatin1Char('%'), QStringLiteral(" una compressa e mezza [7,5 mg]"), false)
        + QStringLiteral("</tr>");
    page += row(5, QStringLiteral("data del prossimo controllo"));
    // "h:m" writes no leading zeros, so five past nine shows as 9:5.
    page += row(3, QStringLiteral(" rilasciato il: ") + now.toString(QStringLiteral("dd-MM-yy ")) + QStringLiteral(" alle ore ")
                       + now.toString(QStringLiteral("h:m"))
                       + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;firma del medico responsabile"));
    page += QStringLiteral("</table></body></html>");
    return page;
}
