#include "DoseModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

bool DoseModel::carica_modello(const QSqlDatabase &db, QString *error)
{
    return loadCurves(db, QStringLiteral("modello"), 1, CurveCount, error);
}

bool DoseModel::loadCurves(const QSqlDatabase &db, const QString &table, int first, int last, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (table != QLatin1String("modello") && table != QLatin1String("mod_default"))
        return fail(QStringLiteral("tabella del modello sconosciuta: %1").arg(table));
    if (first < 1 || last > CurveCount || first > last)
        return fail(QStringLiteral("curve del modello fuori intervallo"));

    std::array<ModelCurve, CurveCount> loaded = m_curves;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE numero = ?").arg(table)))
        return fail(table + QStringLiteral(": ") + q.lastError().text());
    for (int k = first; k <= last; ++k) {
        q.bindValue(0, k);
        if (!q.exec())
            return fail(table + QStringLiteral(": ") + q.lastError().text());
        if (!q.next())
            return fail(QStringLiteral("%1: manca la curva %2").arg(table).arg(k));
        const QSqlRecord rec = q.record();
        ModelCurve &c = loaded[k - 1];
        for (int i = 0; i < 6; ++i) {
            const QString xName = QStringLiteral("x%1").arg(i);
            const QString yName = QStringLiteral("y%1").arg(i);
            const int xi = rec.indexOf(xName);
            const int yi = rec.indexOf(yName);
            if (xi < 0 || yi < 0 || rec.isNull(xi) || rec.isNull(yi))
                return fail(QStringLiteral("%1: curva %2 senza il punto %3").arg(table).arg(k).arg(i));
            c.x[i] = rec.value(xi).toDouble();
            c.y[i] = rec.value(yi).toDouble();
        }
    }
    m_curves = loaded;
    return true;
}
