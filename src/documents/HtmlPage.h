#pragma once

#include "HtmlLayout.h"

#include <QDateTime>
#include <QList>
#include <QString>

/// What the report page shows besides its calendar rows.
struct HtmlPageInputs {
    QString heading;          ///< report message 0 (the page title row)
    QString message4;         ///< report message 4, shown under the patient when on
    bool message4On = false;
    bool logo = false;
    QString logoPath;         ///< full path of the logo picture
    QString patientId;        ///< empty for a free calculation: no summary box
    QString patientName;
    QString sex;              ///< "M" gives "Sig. ", anything else "Sig.ra "
    bool acenocoumarol = false;
    float rangeMin = 0;
    float rangeMax = 0;
    float previousInr = 0;
    float lastInr = 0;
    float currentDose = 0;
    float newDose = 0;        ///< already rounded as the tablets allow
    double coverage = 0;      ///< percent
    QString doctorName;
    QDateTime now;
    QList<float> storedInr;   ///< the patient's stored INR values, latest first
    QString resourceFolder;   ///< where "images" and "graphics" live
    QChar separator = QLatin1Char(',');
};

/// One calendar row of the page.
struct HtmlCalendarRow {
    QString day;        ///< the day as the report writes it ("lunedì 2 marzo")
    QString text;       ///< what to take that day ("sospendere il trattamento" on a day off)
    QString picture;    ///< tablet picture file, empty for none
    bool suspension = false;
};

/// The report page ("referto tabellare"): fixed HTML pieces filled from the layout.
/// Text from outside (names, messages, notes) is escaped, so it can never break the page.
class HtmlPage {
public:
    HtmlPage(const HtmlLayout &layout, const HtmlPageInputs &inputs) : m_layout(layout), m_in(inputs) {}

    /// Page head, table start, title row, patient row and the optional message row.
    /// Fails (false, reason in `error`) when the drawing library cannot be read.
    bool testa_htm(QString &page, QString *error = nullptr);
    /// One calendar row without picture.
    QString linea_htm(const QString &day, const QString &dose) const;
    /// One calendar row with the tablets' picture (none when `picture` is empty).
    QString linea_htm_pillola(const QString &day, const QString &dose, const QString &picture) const;
    /// The next-control row and the confirmation footer.
    QString fondo_htm(const QString &nextControl) const;
    /// End of the table, the summary box with the chart (a loaded patient only), end of
    /// the page. Fails when the chart script cannot be read.
    bool chiusura_htm(QString &page, QString *error = nullptr) const;
    /// The chart's series: up to nine stored values oldest first, then the new INR.
    QString serie_inr() const;
    /// The chart script with its placeholders filled.
    bool grafico_htm(QString &script, QString *error = nullptr) const;

    /// The whole page in its order: head, one row per day (no picture on a day off;
    /// tablet pictures for warfarin when `pictures`), the
    /// next-control row and footer, the summary box. False when a shipped script is
    /// missing (the reason in `error`).
    bool compose(const QList<HtmlCalendarRow> &rows, bool pictures, const QString &nextControl, QString &page,
                 QString *error = nullptr);

    /// The preview page of the layout editor.
    static QString previewPage(const HtmlLayout &layout, const QString &heading, const QDateTime &now);

    /// A `file://` address of a file in the resource folder.
    QString resourceUrl(const QString &relative) const;

private:
    QString cell(int element, const QString &width, const QString &content, bool span) const;

    const HtmlLayout &m_layout;
    HtmlPageInputs m_in;
};
