/*
 * Loads and saves the report's print settings in the service tables tb_stampa and fonts. In
 * tb_stampa, record 1 holds the margins; records 2, 4 and 5 are switches for separator line, dose
 * column and double spacing; record 3 keeps the separator length in its top column. In fonts,
 * record 1 is the report font and records 2 to 5 keep the four tab stops in their size column.
 * read starts from defaults and overwrites only what valid records give. writeLayout upserts the
 * tb_stampa records and the tab stops in one transaction, and writeFont upserts only the font
 * record.
 */
#include "PrintSettings.h"

#include "NumberFormat.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// "left", "right" and "switch" are words of SQL: the columns are always quoted.
bool writeStampa(QSqlQuery &q, int number, const QVariant &top, const QVariant &bottom, const QVariant &left,
                 const QVariant &right, const QVariant &on)
{
    // Positional binds follow the statement's column order: numero, top, bottom, left, right,
    // switch. The same prepared query runs once per record, with all six values rebound each time.
    q.bindValue(0, number);
    q.bindValue(1, top);
    q.bindValue(2, bottom);
    q.bindValue(3, left);
    q.bindValue(4, right);
    q.bindValue(5, on);
    return q.exec();
}

} // namespace

QFont ReportFont::font() const
{
    // An empty name falls back to Arial, and a size of zero or below falls back to 10 points.
    QFont f(name.trimmed().isEmpty() ? QStringLiteral("Arial") : name);
    f.setPointSizeF(size > 0 ? size : 10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor ReportFont::qcolor() const
{
    // The colour integer holds red in its lowest byte, green next and blue highest: 0x0000FF is
    // red and 0xFF0000 blue. Negative or wider values give black.
    if (color < 0 || color > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

qint64 ReportFont::colorValue(const QColor &color)
{
    // Packs the colour the way qcolor unpacks it; alpha is dropped.
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

PrintSettings PrintSettings::read(const QSqlDatabase &service, QString *error)
{
    PrintSettings s;
    QSqlQuery q(service);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT numero, \"top\", \"bottom\", \"left\", \"right\", \"switch\" FROM tb_stampa"))) {
        setError(error, q.lastError().text());
        return s;
    }
    while (q.next()) {
        // Keeps the default when a column is null or not a number, so a blank margin never becomes
        // 0.
        auto number = [&](int column, int fallback) {
            bool ok = false;
            const int v = q.value(column).toInt(&ok);
            return ok && !q.value(column).isNull() ? v : fallback;
        };
        const bool on = q.value(5).toInt() != 0;
        // Records outside 1 to 5 are ignored. If a number appears twice, the later row overwrites
        // the earlier one.
        switch (q.value(0).toInt()) {
        case 1:
            s.margins = {number(1, s.margins.top), number(2, s.margins.bottom), number(3, s.margins.left),
                         number(4, s.margins.right)};
            break;
        case 2: s.separatorLine = on; break;
        // A negative length is floored to 0.
        case 3: s.separatorLength = std::max(0, number(1, s.separatorLength)); break;
        case 4: s.doseColumn = on; break;
        case 5: s.doubleSpacing = on; break;
        default: break;
        }
    }

    QSqlQuery f(service);
    f.setForwardOnly(true);
    if (!f.exec(QStringLiteral("SELECT numero, nome, size, bold, italic, underline, color FROM fonts"))) {
        setError(error, f.lastError().text());
        // If the fonts query fails, the tb_stampa values already read are still returned, with the
        // default font and stops.
        return s;
    }
    // Starts from the default stops, so a missing or null record keeps its default.
    std::array<int, 4> stops = s.tabStops;
    while (f.next()) {
        const int n = f.value(0).toInt();
        if (n == 1) {
            const QString name = f.value(1).toString().trimmed();
            s.font.name = name.isEmpty() ? QStringLiteral("Arial") : name;
            const double size = f.value(2).toDouble();
            s.font.size = f.value(2).isNull() || size <= 0 ? 10 : size;
            s.font.bold = f.value(3).toInt() != 0;
            s.font.italic = f.value(4).toInt() != 0;
            s.font.underline = f.value(5).toInt() != 0;
            s.font.color = f.value(6).toLongLong();
        } else if (n >= 2 && n <= 5 && !f.value(2).isNull()) {
            // Records 2 to 5 map to stops 0 to 3. Sizes are rounded half away from zero, so 12.5
            // becomes 13.
            stops[size_t(n - 2)] = int(std::lround(f.value(2).toDouble()));
        }
    }
    // Stops out of order would send the columns backwards: kept as the window keeps them.
    s.tabStops = orderedTabStops(stops);
    return s;
}

bool PrintSettings::writeLayout(const QSqlDatabase &service, QString *error) const
{
    // The copy is a handle to the same connection; it is needed because transaction and commit are
    // not const.
    QSqlDatabase db = service;
    db.transaction();
    QSqlQuery q(service);
    if (!q.prepare(QStringLiteral("INSERT INTO tb_stampa (numero, \"top\", \"bottom\", \"left\", \"right\", "
                                  "\"switch\") VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(numero) DO UPDATE SET "
                                  "\"top\" = excluded.\"top\", \"bottom\" = excluded.\"bottom\", "
                                  "\"left\" = excluded.\"left\", \"right\" = excluded.\"right\", "
                                  "\"switch\" = excluded.\"switch\""))) {
        setError(error, q.lastError().text());
        db.rollback();
        return false;
    }
    // A null QVariant writes NULL in the columns a record does not use, and record 1's switch is
    // always 0.
    const QVariant none;
    bool ok = writeStampa(q, 1, margins.top, margins.bottom, margins.left, margins.right, 0) &&
              writeStampa(q, 2, none, none, none, none, separatorLine ? 1 : 0) &&
              writeStampa(q, 3, separatorLength, none, none, none, 0) &&
              writeStampa(q, 4, none, none, none, none, doseColumn ? 1 : 0) &&
              writeStampa(q, 5, none, none, none, none, doubleSpacing ? 1 : 0);
    if (ok) {
        QSqlQuery t(service);
        // The stops go into the fonts size column of records 2 to 5, the same places read takes
        // them from.
        ok = t.prepare(QStringLiteral("INSERT INTO fonts (numero, size) VALUES (?, ?) "
                                      "ON CONFLICT(numero) DO UPDATE SET size = excluded.size"));
        for (int i = 0; ok && i < 4; ++i) {
            t.bindValue(0, i + 2);
            t.bindValue(1, tabStops[size_t(i)]);
            ok = t.exec();
        }
        if (!ok)
            setError(error, t.lastError().text());
    } else {
        setError(error, q.lastError().text());
    }
    // Any failed statement rolls back, so the tb_stampa records and the tab stops change together
    // or not at all.
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        setError(error, db.lastError().text());
        return false;
    }
    return true;
}

bool PrintSettings::writeFont(const QSqlDatabase &service, const ReportFont &font, QString *error)
{
    QSqlQuery q(service);
    if (!q.prepare(QStringLiteral("INSERT INTO fonts (numero, nome, size, bold, italic, underline, color) "
                                  "VALUES (1, ?, ?, ?, ?, ?, ?) ON CONFLICT(numero) DO UPDATE SET "
                                  "nome = excluded.nome, size = excluded.size, bold = excluded.bold, "
                                  "italic = excluded.italic, underline = excluded.underline, "
                                  "color = excluded.color"))) {
        setError(error, q.lastError().text());
        return false;
    }
    // The binding order matches the six placeholders, and numero is fixed at 1 in the statement.
    q.addBindValue(font.name);
    q.addBindValue(font.size);
    q.addBindValue(font.bold ? 1 : 0);
    q.addBindValue(font.italic ? 1 : 0);
    q.addBindValue(font.underline ? 1 : 0);
    q.addBindValue(font.color);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

std::array<int, 4> PrintSettings::orderedTabStops(const std::array<int, 4> &stops)
{
    std::array<int, 4> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        // Each stop is clamped first, then pushed past the one before it. With maxTabStop at least
        // 40, {10, 5, 5, 40} becomes {10, 11, 12, 40}, and a 0 becomes 1.
        int v = std::clamp(stops[i], 1, maxTabStop);
        if (i > 0 && v <= out[i - 1])
            v = out[i - 1] + 1;
        out[i] = v;
    }
    return out;
}

int PrintSettings::marginTenths(int twips)
{
    // For example, 567 twips / 5.55 = 102.16, which rounds to 102 tenths.
    return int(std::lround(twips / 5.55));
}

QString PrintSettings::marginMillimetres(int twips, QChar separator)
{
    // 102 tenths become 10.2, written with the given separator.
    return NumberFormat::generalDouble(marginTenths(twips) / 10.0, separator);
}
