#include "HtmlLayout.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

int dimensione_htm(double points)
{
    const int n = int(std::lround(points));
    return n / 4 + (n % 4 != 0 ? 1 : 0);
}

void HtmlLayout::setValue(int key, const QString &value)
{
    if (key >= 0 && key < count)
        m_values[size_t(key)] = value;
}

std::array<int, 7> HtmlLayout::styleKeys(int element)
{
    if (element >= 0 && element <= 3)
        return {10 + element, 14 + element, 18 + element, 22 + element, 26 + element, 30 + element, 34 + element};
    const int e = element == 4 ? 0 : 1; // elements 4 and 5
    return {54 + e, 44 + e, 48 + e, 50 + e, 46 + e, 42 + e, 52 + e};
}

HtmlLayout::Style HtmlLayout::style(int element) const
{
    const auto k = styleKeys(element);
    Style s;
    s.background = value(k[0]);
    s.face = value(k[1]);
    s.bold = value(k[2]);
    s.italic = value(k[3]);
    s.htmlSize = dimensione_htm(value(k[4]).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    s.align = value(k[5]);
    s.colour = value(k[6]);
    return s;
}

bool HtmlLayout::carica_layout(const QSqlDatabase &service, bool factory, QString *error)
{
    std::array<QString, count> loaded;
    std::array<bool, count> found{};
    QSqlQuery q(service);
    if (!q.exec(QStringLiteral("SELECT numero, valore FROM %1").arg(factory ? QStringLiteral("html_def")
                                                                              : QStringLiteral("html")))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const int key = q.value(0).toInt();
        if (key >= 0 && key < count) {
            loaded[size_t(key)] = q.value(1).toString();
            found[size_t(key)] = true;
        }
    }
    for (int k = 0; k < count; ++k)
        if (!found[size_t(k)]) {
            if (error)
                *error = QStringLiteral("impostazione %1 del layout mancante").arg(k);
            return false;
        }
    m_values = loaded;
    return true;
}

bool HtmlLayout::salva_layout(const QSqlDatabase &service) const
{
    QSqlDatabase db = service;
    db.transaction();
    QSqlQuery q(service);
    q.prepare(QStringLiteral("INSERT INTO html (numero, valore) VALUES (?, ?) "
                             "ON CONFLICT(numero) DO UPDATE SET valore = excluded.valore"));
    for (int k = 0; k < count; ++k) {
        q.bindValue(0, k);
        q.bindValue(1, m_values[size_t(k)]);
        if (!q.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}
