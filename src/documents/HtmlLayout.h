#pragma once

#include <QSqlDatabase>
#include <QString>
#include <array>

/// The 56 values of the report page's layout (margins, widths, and the style of its
/// six elements), kept in the service tables `html` (the doctor's) and `html_def`
/// (the factory layout).
class HtmlLayout {
public:
    static constexpr int count = 56;

    /// One element's style, ready to be written into the page.
    struct Style {
        QString background; ///< RRGGBB
        QString face;
        QString bold;       ///< " <b> " or empty
        QString italic;     ///< " <i> " or empty
        int htmlSize = 3;   ///< `dimensione_htm` of the size in points
        QString align;      ///< " <p align=...>"
        QString colour;     ///< RRGGBB
    };

    QString value(int key) const { return key >= 0 && key < count ? m_values[size_t(key)] : QString(); }
    int number(int key) const { return value(key).trimmed().toInt(); }
    void setValue(int key, const QString &value);

    /// The style of element 0..5 (title, first column, second column, footer, second
    /// row, penultimate row).
    Style style(int element) const;
    /// The record keys of an element's values, in the order background, face, bold,
    /// italic, size, alignment, colour.
    static std::array<int, 7> styleKeys(int element);

    /// Loads the 56 records of `html` (saved) or `html_def` (factory). False, and the
    /// layout unchanged, when a record is missing.
    bool carica_layout(const QSqlDatabase &service, bool factory, QString *error = nullptr);
    /// Writes the 56 values into `html`.
    bool salva_layout(const QSqlDatabase &service) const;

private:
    std::array<QString, count> m_values;
};

/// An HTML font size from points: n / 4, plus 1 when the division leaves a remainder.
int dimensione_htm(double points);
