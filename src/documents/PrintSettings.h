#pragma once

#include <QColor>
#include <QFont>
#include <QSqlDatabase>
#include <QString>
#include <array>

/// The report font of the text view: record 1 of the service table `fonts`.
struct ReportFont {
    QString name = QStringLiteral("Arial"); ///< an empty stored name reads as "Arial"
    double size = 10;                       ///< points; an empty stored size reads as 10
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// The colour as the practice's records keep it: red in the low byte, then green,
    /// then blue (a Windows colour value). Negative values (system colours) draw black.
    qint64 color = 0;

    QFont font() const;
    QColor qcolor() const;
    /// The stored value of a colour.
    static qint64 colorValue(const QColor &color);
};

/// Page margins of the printed text view, in twips (1/1440 inch).
struct PageMargins {
    int top = 1134;
    int bottom = 1134;
    int left = 1134;
    int right = 1134;
};

/// How the text report is laid out and printed: the service tables `tb_stampa` (records
/// 1 to 5: margins, separator line, its length, milligram column, interline) and `fonts`
/// (record 1 the report font, records 2 to 5 the four tab stops in screen pixels).
struct PrintSettings {
    PageMargins margins;
    bool separatorLine = false; ///< `tb_stampa` 2
    int separatorLength = 40;   ///< `tb_stampa` 3, dashes
    bool doseColumn = true;     ///< `tb_stampa` 4, "indicazione in milligrammi"
    bool doubleSpacing = false; ///< `tb_stampa` 5, "interlinea"
    ReportFont font;
    std::array<int, 4> tabStops{{210, 390, 480, 500}};

    static constexpr int maxTabStop = 500;

    /// Reads both tables. A missing record or value keeps its default; `error` gets the
    /// driver's text when the tables cannot be read at all.
    static PrintSettings read(const QSqlDatabase &service, QString *error = nullptr);

    /// Writes `tb_stampa` 1 to 5 and the tab stops (`fonts` 2 to 5) in one transaction,
    /// as the margins window's OK does. The report font is written on its own.
    bool writeLayout(const QSqlDatabase &service, QString *error = nullptr) const;
    /// Writes the report font into `fonts` record 1.
    static bool writeFont(const QSqlDatabase &service, const ReportFont &font, QString *error = nullptr);

    /// The tab stops as the margins window keeps them: each within 1..500 and greater
    /// than the one before it (a stop not greater becomes the previous one + 1), so that
    /// 100, 100, 50, 60 become 100, 101, 102, 103.
    static std::array<int, 4> orderedTabStops(const std::array<int, 4> &stops);

    /// A margin in twips as the margins window shows it: tenths of a millimetre
    /// (twips / 5.55, rounded) and the millimetres as text ("20" for 1110 twips).
    static int marginTenths(int twips);
    static QString marginMillimetres(int twips, QChar separator = QLatin1Char(','));
};
