#pragma once

#include "DoseModel.h"

#include <QSqlDatabase>
#include <QString>
#include <array>

class Prompter;

/// How one tab of the model editor shows a curve: the range of the x scroll bar and of
/// the y slider, the factor between a control's position and the value (1 or 100), and
/// the order its ordinates keep.
struct ModelCurveScale {
    const char *caption;
    const char *explanation;
    int xMinimum, xMaximum, xFactor;
    int yMinimum, yMaximum, yFactor;
    bool yNonDecreasing;
};

/// The model editor `model` without its window: the working values of the seven
/// curves (what the labels show), the order rules, and "salva", "load",
/// "ristabilisci default" and "exit" with their questions. The model in use by the
/// calculations changes only when the editor saves (or reloads the stored model): what
/// the doctor did not save never reaches a dose.
class ModelEditor {
public:
    ModelEditor(DoseModel &inUse, const QSqlDatabase &service, Prompter &prompter);

    static const ModelCurveScale &scale(int curve); ///< curve 1 to 7

    double x(int curve, int point) const { return m_work[size_t(curve - 1)].x[size_t(point)]; }
    double y(int curve, int point) const { return m_work[size_t(curve - 1)].y[size_t(point)]; }
    int xPosition(int curve, int point) const;
    int yPosition(int curve, int point) const;
    /// A value as its label shows it, with the given decimal separator.
    static QString label(double value, QChar separator);

    /// The scroll bar of point `point` moved to `position`: the value follows, kept
    /// between its neighbours' values. The position the control must show afterwards.
    int moveX(int curve, int point, int position);
    /// The slider moved: the same, in the order of the curve's ordinates.
    int moveY(int curve, int point, int position);

    bool changed() const { return m_changed; }
    /// The window became active again: nothing counts as changed.
    void clearChanged() { m_changed = false; }

    /// "salva": false when nothing was saved (nothing changed, No, or the database
    /// refused: each said to the doctor).
    bool salva();
    /// "load": the stored model again, for the editor and the calculations; false when
    /// the doctor kept his changes or it could not be read.
    bool load();
    /// "ristabilisci default": curves 1 to 5 from the factory model, in the editor only
    /// until saved; false when the doctor said no.
    bool restoreDefaults();
    /// "exit" and Esc: true when the window may close.
    bool exit();

    /// Writes the seven curves to `modello` in one transaction.
    static bool write(const QSqlDatabase &service, const DoseModel &model, QString *error = nullptr);
    /// The working values as a model.
    DoseModel edited() const;
    /// Where the editor's questions and messages go.
    Prompter &prompter() const { return m_prompter; }

private:
    bool save();
    void fill(const DoseModel &model);

    DoseModel &m_inUse;
    QSqlDatabase m_service;
    Prompter &m_prompter;
    std::array<ModelCurve, DoseModel::CurveCount> m_work{};
    bool m_changed = false;
};
