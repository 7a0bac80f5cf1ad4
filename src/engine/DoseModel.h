#pragma once

#include "ModelCurve.h"

#include <QSqlDatabase>
#include <QString>
#include <array>

/// The seven curves the dose variation evaluates, read once from the service database
/// and shared by every calculation.
class DoseModel {
public:
    static constexpr int CurveCount = 7;

    const ModelCurve &curve(ModelCurveId id) const { return m_curves[index(id)]; }
    ModelCurve &curve(ModelCurveId id) { return m_curves[index(id)]; }

    /// Reads the seven records of `modello` into the model. On a missing record or
    /// field it returns false with the reason, and the model is left as it was.
    bool carica_modello(const QSqlDatabase &db, QString *error = nullptr);

    /// Reads curves `first` to `last` from `table` (`modello` or `mod_default`), all or
    /// nothing.
    bool loadCurves(const QSqlDatabase &db, const QString &table, int first, int last,
                    QString *error = nullptr);

private:
    static int index(ModelCurveId id) { return int(id) - 1; }
    std::array<ModelCurve, CurveCount> m_curves{};
};
