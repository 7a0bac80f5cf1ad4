#include "ModelEditor.h"

#include "Prompter.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

const ModelCurveScale kScales[DoseModel::CurveCount] = {
    {"setup variazione dose",
     "In ingresso (x1-6) la distanza, in % , tra attuale INR e target da raggiungere. L'entità della "
     "variazione "
     "proposta, espressa come percentuale della dose corrente, è la variabile in uscita (y1-6)",
     0, 200, 1, 0, 100, 1, true},
    {"setup trend ",
     "riduce la variazione quando la tendenza dell'ultimo INR, pur non rientrandovi, tende al range "
     "desiderato",
     0, 300, 100, 0, 300, 100, false},
    {"abs diff",
     "aumenta la variazione quando lo scarto tra gli ultimi 2 valori INR (in ingresso come x1-6) è grande", 0,
     300, 100, 0, 300, 100, true},
    {"age inc", "favorisce la riduzione del dosaggio in funzione dell'età", 40, 90, 1, 0, 300, 100, true},
    {"age decr", "Limita l'incremento di dose in funzione dell'età", 40, 90, 1, 0, 300, 100, false},
    {"HDLimit warfarin",
     "limitatore per dosaggi elevati: riduce la percentuale di variazione per dosaggi elevati: WARFARIN", 40,
     120, 1, 0, 300, 100, false},
    {"HD limit ace",
     "limitatore per dosaggi elevati: riduce la percentuale di variazione per dosaggi elevati: ACENOCUMAROLO",
     28, 100, 1, 0, 300, 100, false},
};

int positionOf(double value, int factor, int minimum, int maximum)
{
    return qBound(minimum, int(std::lround(value * factor)), maximum);
}

} // namespace

ModelEditor::ModelEditor(DoseModel &inUse, const QSqlDatabase &service, Prompter &prompter)
    : m_inUse(inUse), m_service(service), m_prompter(prompter)
{
    fill(inUse);
}

const ModelCurveScale &ModelEditor::scale(int curve)
{
    return kScales[qBound(1, curve, DoseModel::CurveCount) - 1];
}

void ModelEditor::fill(const DoseModel &model)
{
    for (int c = 1; c <= DoseModel::CurveCount; ++c)
        m_work[size_t(c - 1)] = model.curve(ModelCurveId(c));
}

int ModelEditor::xPosition(int curve, int point) const
{
    const ModelCurveScale &s = scale(curve);
    return positionOf(x(curve, point), s.xFactor, s.xMinimum, s.xMaximum);
}

int ModelEditor::yPosition(int curve, int point) const
{
    const ModelCurveScale &s = scale(curve);
    return positionOf(y(curve, point), s.yFactor, s.yMinimum, s.yMaximum);
}

QString ModelEditor::label(double value, QChar separator)
{
    QString text = QString::number(value, 'g', 12);
    text.replace(QLatin1Char('.'), separator);
    return text;
}

int ModelEditor::moveX(int curve, int point, int position)
{
    const ModelCurveScale &s = scale(curve);
    auto &xs = m_work[size_t(curve - 1)].x;
    double v = double(qBound(s.xMinimum, position, s.xMaximum)) / s.xFactor;
    // Abscissae never decrease: a point passes neither its previous nor its next one.
    if (point > 0 && v < xs[size_t(point - 1)])
        v = xs[size_t(point - 1)];
    if (point < 5 && v > xs[size_t(point + 1)])
        v = xs[size_t(point + 1)];
    xs[size_t(point)] = v;
    m_changed = true;
    return xPosition(curve, point);
}

int ModelEditor::moveY(int curve, int point, int position)
{
    const ModelCurveScale &s = scale(curve);
    auto &ys = m_work[size_t(curve - 1)].y;
    double v = double(qBound(s.yMinimum, position, s.yMaximum)) / s.yFactor;
    // The ordinates keep the curve's direction, between both neighbours.
    const double sign = s.yNonDecreasing ? 1.0 : -1.0;
    if (point > 0 && sign * v < sign * ys[size_t(point - 1)])
        v = ys[size_t(point - 1)];
    if (point < 5 && sign * v > sign * ys[size_t(point + 1)])
        v = ys[size_t(point + 1)];
    ys[size_t(point)] = v;
    m_changed = true;
    return yPosition(curve, point);
}

DoseModel ModelEditor::edited() const
{
    DoseModel model = m_inUse;
    for (int c = 1; c <= DoseModel::CurveCount; ++c)
        model.curve(ModelCurveId(c)) = m_work[size_t(c - 1)];
    return model;
}

bool ModelEditor::write(const QSqlDatabase &service, const DoseModel &model, QString *error)
{
    QSqlDatabase db = service;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        db.rollback();
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE modello SET x0 = ?, x1 = ?, x2 = ?, x3 = ?, x4 = ?, x5 = ?, "
                                  "y0 = ?, y1 = ?, y2 = ?, y3 = ?, y4 = ?, y5 = ? WHERE numero = ?")))
        return fail(q.lastError().text());
    for (int c = 1; c <= DoseModel::CurveCount; ++c) {
        const ModelCurve &curve = model.curve(ModelCurveId(c));
        for (int i = 0; i < 6; ++i) {
            q.bindValue(i, curve.x[size_t(i)]);
            q.bindValue(6 + i, curve.y[size_t(i)]);
        }
        q.bindValue(12, c);
        if (!q.exec())
            return fail(q.lastError().text());
        if (q.numRowsAffected() != 1)
            return fail(QStringLiteral("modello: manca la curva %1").arg(c));
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

bool ModelEditor::save()
{
    const DoseModel model = edited();
    QString error;
    if (!write(m_service, model, &error)) {
        m_prompter.inform(QStringLiteral("Il modello non è stato salvato:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return false;
    }
    // Stored first, then in use: the calculations never run on a model the database
    // does not hold.
    m_inUse = model;
    m_changed = false;
    return true;
}

bool ModelEditor::salva()
{
    if (!m_changed) {
        m_prompter.inform(QStringLiteral("nessuna modifica apportata"), QStringLiteral("Attenzione"),
                          PromptIcon::Warning);
        return false;
    }
    if (m_prompter.ask({QStringLiteral("salvare le modifiche?"), QStringLiteral("salvataggio nuovi valori"),
                        PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    return save();
}

bool ModelEditor::exit()
{
    if (!m_changed)
        return true;
    switch (m_prompter.ask({QStringLiteral("salvare le modifiche?"), QStringLiteral("chiusura modulo setup"),
                            PromptButtons::YesNoCancel, PromptIcon::Question})) {
    case PromptAnswer::Yes:
        return save();
    case PromptAnswer::No:
        return true;
    default:
        return false;
    }
}

bool ModelEditor::load()
{
    if (m_changed && m_prompter.ask({QStringLiteral("Il comando annullerà le modifiche. Procedere?"),
                                     QStringLiteral("caricamento dati"), PromptButtons::YesNoCancel,
                                     PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    DoseModel stored = m_inUse;
    QString error;
    if (!stored.carica_modello(m_service, &error)) {
        m_prompter.inform(QStringLiteral("Il modello non è stato caricato:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return false;
    }
    m_inUse = stored;
    fill(stored);
    m_changed = false;
    return true;
}

bool ModelEditor::restoreDefaults()
{
    if (m_prompter.ask({QStringLiteral("ricaricare la configurazione originale?"),
                        QStringLiteral("Ripristino dati del modello"), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    DoseModel factory = edited();
    QString error;
    if (!factory.loadCurves(m_service, QStringLiteral("mod_default"), 1, 5, &error)) {
        m_prompter.inform(QStringLiteral("Il modello originale non è stato caricato:\n") + error,
                          QStringLiteral("Attenzione"), PromptIcon::Critical);
        return false;
    }
    // Curves 6 and 7 have no factory copy and stay as they are.
    for (int c = 1; c <= 5; ++c)
        m_work[size_t(c - 1)] = factory.curve(ModelCurveId(c));
    m_changed = true;
    return true;
}
