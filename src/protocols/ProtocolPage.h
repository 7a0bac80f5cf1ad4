#pragma once

#include "HtmlLayout.h"

#include <QDateTime>
#include <QString>

/// What the pages of the two protocols show besides their rows.
struct ProtocolPageInputs {
    QString heading;  ///< report message 0, the title row
    QString message4; ///< report message 4, the starting page's closing advice
    bool logo = false;
    QString logoPath; ///< full path of the logo picture
    QString patientName;
    QString sex; ///< "M" gives "Sig. ", anything else "Sig.ra "
    bool acenocoumarol = false;
    QString doctorName;
    QDateTime now;
};

/// The pages of the starting scheme and of the surgery plan, built from the report
/// page's layout. Text from outside (names, messages, products) is escaped; the pages
/// are handed over as Unicode text and say UTF-8.
class ProtocolPage {
public:
    ProtocolPage(const HtmlLayout &layout, const ProtocolPageInputs &inputs) : m_layout(layout), m_in(inputs)
    {
    }

    /// The brand name of the drug ("COUMADIN", "SINTROM").
    QString brand() const;

    /// Head of the starting page: title row and "Avvio Trattamento con" row.
    QString tabella_htm_avvio() const;
    /// Foot of the starting page: message 4, the next control, the release row; the
    /// table and the page end there.
    QString fondo_htm_avvio(const QString &nextControl) const;

    /// Head of the surgery plan's page: title row and "Sospensione protetta" row.
    QString tabella_htm_sosp() const;
    /// One day of the plan: the day and the second cell's content, already markup.
    QString linea_htm_sosp(const QString &day, const QString &cellHtml) const;
    /// Foot of the plan's page: the control test and the release row; the table and
    /// the page end there.
    QString fondo_htm_sosp(const QString &controlText) const;

    /// One calendar row: the day and its dose (plain text).
    QString linea_htm(const QString &day, const QString &dose) const;
    /// A row across the page with a note (plain text), in the style of the closing rows.
    QString nota_htm(const QString &text) const;

private:
    QString head(const QString &title) const;
    QString titleRow(bool closeFontWithoutLogo) const;
    QString rowStart(int element, const QString &extra = {}) const;
    QString patientLine(const QString &opening) const;
    QString cell(int element, const QString &width, const QString &content) const;
    QString releaseRow(const QString &end) const;

    const HtmlLayout &m_layout;
    ProtocolPageInputs m_in;
};
