#include "ProtocolPage.h"

#include <QUrl>

#ifndef VELK_VERSION
#define VELK_VERSION ""
#endif

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

const QString kPageEnd = QStringLiteral("</table></body></html>");

} // namespace

QString ProtocolPage::brand() const
{
    return m_in.acenocoumarol ? QStringLiteral("SINTROM") : QStringLiteral("COUMADIN");
}

QString ProtocolPage::head(const QString &title) const
{
    const HtmlLayout &L = m_layout;
    QString page = QStringLiteral("<html> <head> <meta http-equiv=Content-Language content=it> ");
    page += QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    page += QStringLiteral(" <title>Velk ") + QStringLiteral(VELK_VERSION) + QStringLiteral(" - ") + title +
            QStringLiteral("</title></head> ");
    page += QStringLiteral(" <body topmargin=") + L.value(0) + QStringLiteral(" leftmargin=") + L.value(1) +
            QStringLiteral(" rightmargin=") + L.value(2) + QStringLiteral(" bottommargin=") + L.value(3) +
            QStringLiteral("> ");
    page += QStringLiteral("<table ") + L.value(41) + QStringLiteral(" border=") + L.value(7) +
            QStringLiteral(" width=") + L.value(4) + QStringLiteral("%") + QStringLiteral(" cellspacing=") +
            L.value(8) + QStringLiteral(" cellpadding=") + L.value(9);
    if (L.value(39) == QLatin1String("FFFFFF") && L.value(40) == QLatin1String("FFFFFF"))
        page += QStringLiteral(" bordercolor=#") + L.value(38) + QStringLiteral(" >");
    else
        page += QStringLiteral(" bordercolor=#") + L.value(38) + QStringLiteral(" bordercolorlight=#") +
                L.value(39) + QStringLiteral(" bordercolordark=#") + L.value(40) + QStringLiteral(" >");
    return page;
}

QString ProtocolPage::titleRow(bool closeFontWithoutLogo) const
{
    const HtmlLayout::Style t = m_layout.style(0);
    const QString font = QStringLiteral(" <font face=") + t.face + QStringLiteral(" color=#") + t.colour +
                         QStringLiteral(" size=") + QString::number(t.htmlSize) + QStringLiteral("> ");
    if (!m_in.logo) {
        return QStringLiteral("<tr> <td bgcolor=#") + t.background + QStringLiteral(" colspan=2 >") +
               t.align + t.bold + t.italic + font + esc(m_in.heading) +
               (closeFontWithoutLogo ? QStringLiteral(" </font></b></i></u></td></tr>")
                                     : QStringLiteral("</td></tr>"));
    }
    return QStringLiteral("<tr><td><p align=center><img border=0 src=\"") +
           esc(QUrl::fromLocalFile(m_in.logoPath).toString()) + QStringLiteral("\"></td>") +
           QStringLiteral("<td bgcolor=#") + t.background + QStringLiteral(">") + t.bold + t.italic + font +
           t.align + esc(m_in.heading) + QStringLiteral(" </font></b></i></u></td></tr>");
}

QString ProtocolPage::rowStart(int element, const QString &extra) const
{
    const HtmlLayout::Style s = m_layout.style(element);
    return QStringLiteral("<tr><td bgcolor=#") + s.background + QStringLiteral(" width=") +
           m_layout.value(4) + QStringLiteral("% colspan=2") + extra + QStringLiteral(">") + s.align +
           s.bold + s.italic + QStringLiteral("<font face= ") + s.face + QStringLiteral(" color=#") +
           s.colour + QStringLiteral(" size=") + QString::number(s.htmlSize) + QStringLiteral(">");
}

QString ProtocolPage::patientLine(const QString &opening) const
{
    return opening + QStringLiteral("<b>") + brand() + QStringLiteral("</b>") +
           QStringLiteral("&nbsp;").repeated(11) +
           (m_in.sex == QLatin1String("M") ? QStringLiteral("Sig. ") : QStringLiteral("Sig.ra ")) +
           esc(m_in.patientName) + QStringLiteral("</font></b></i></u>") + QStringLiteral("</tr>");
}

QString ProtocolPage::tabella_htm_avvio() const
{
    return head(QStringLiteral("Referto")) + titleRow(true) + rowStart(4) +
           patientLine(QStringLiteral(" Avvio Trattamento con "));
}

QString ProtocolPage::releaseRow(const QString &end) const
{
    return rowStart(3) + QStringLiteral(" rilasciato il: ") +
           m_in.now.date().toString(QStringLiteral("dd-MM-yy ")) + QStringLiteral(" alle ore ") +
           m_in.now.time().toString(QStringLiteral("H:mm")) + QStringLiteral("&nbsp;").repeated(7) +
           QStringLiteral("firmato ") + esc(m_in.doctorName) + end;
}

QString ProtocolPage::fondo_htm_avvio(const QString &nextControl) const
{
    return rowStart(5) + QStringLiteral(" ") + esc(m_in.message4) + QStringLiteral("</tr>") + rowStart(5) +
           QStringLiteral("<b> ") + esc(nextControl) + QStringLiteral("</b>") +
           QStringLiteral("&nbsp;").repeated(7) +
           QStringLiteral("<b>comunicando il risultato appena è disponibile</b>") + QStringLiteral("</tr>") +
           releaseRow(QStringLiteral("</tr>")) + kPageEnd;
}

QString ProtocolPage::tabella_htm_sosp() const
{
    return head(QStringLiteral("Prospetto")) + titleRow(false) + rowStart(4, QStringLiteral(" height=50 ")) +
           patientLine(QStringLiteral(" Sospensione protetta del trattamento con "));
}

QString ProtocolPage::cell(int element, const QString &width, const QString &content) const
{
    const HtmlLayout::Style s = m_layout.style(element);
    return QStringLiteral("<td bgcolor=#") + s.background + QStringLiteral(" width=") + width +
           QStringLiteral(">") + s.align + s.bold + s.italic + QStringLiteral(" <font face= ") + s.face +
           QStringLiteral(" color=#") + s.colour + QStringLiteral(" size=") + QString::number(s.htmlSize) +
           QStringLiteral(">") + content + QStringLiteral("</td>");
}

QString ProtocolPage::linea_htm(const QString &day, const QString &dose) const
{
    return QStringLiteral("<tr>") + cell(1, m_layout.value(5) + QLatin1Char('%'), esc(day)) +
           cell(2, m_layout.value(6) + QLatin1Char('%'), QStringLiteral(" ") + esc(dose)) +
           QStringLiteral("</tr>");
}

QString ProtocolPage::nota_htm(const QString &text) const
{
    return rowStart(5) + QStringLiteral(" ") + esc(text) + QStringLiteral("</tr>");
}

QString ProtocolPage::linea_htm_sosp(const QString &day, const QString &cellHtml) const
{
    return QStringLiteral("<tr>") + cell(1, m_layout.value(5) + QStringLiteral("%  height=80 "), esc(day)) +
           cell(2, m_layout.value(6) + QLatin1Char('%'), QStringLiteral(" ") + cellHtml) +
           QStringLiteral("</tr>");
}

QString ProtocolPage::fondo_htm_sosp(const QString &controlText) const
{
    return rowStart(5) + QStringLiteral("<b> ") + esc(controlText) +
           QStringLiteral(
               "<br> comunicando il risultato appena possibile - L'iniezione verrà sospesa se l'INR "
               "rientra nei limiti previsti</b>") +
           QStringLiteral("</tr>") + releaseRow(QStringLiteral("<br></tr>")) + kPageEnd;
}
