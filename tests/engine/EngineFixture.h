#pragma once

#include "CalcState.h"
#include "Clock.h"
#include "CsvTable.h"
#include "DistributionTables.h"
#include "DoseEngine.h"
#include "DoseModel.h"
#include "EngineConfig.h"
#include "QtPrinters.h"
#include "ScriptedPrompter.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The factory data files of the source tree.
inline QString factoryFile(const QString &name)
{
    return QStringLiteral(VELK_FACTORY_DIR "/") + name;
}

inline QString readFactoryFile(const QString &name)
{
    QFile f(factoryFile(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The factory model, read from modello.csv.
inline DoseModel factoryModel()
{
    DoseModel model;
    const CsvTable csv = CsvTable::parse(readFactoryFile(QStringLiteral("modello.csv")));
    for (const QStringList &row : csv.rows) {
        ModelCurve &c = model.curve(ModelCurveId(row.value(0).toInt()));
        for (int i = 0; i < 6; ++i) {
            c.x[i] = row.value(1 + i).toDouble();
            c.y[i] = row.value(7 + i).toDouble();
        }
    }
    return model;
}

// A model whose every curve is the constant `y`.
inline DoseModel flatModel(double y = 1)
{
    DoseModel model;
    for (int id = 1; id <= DoseModel::CurveCount; ++id) {
        ModelCurve &c = model.curve(ModelCurveId(id));
        c.x = {0, 1, 2, 3, 4, 5};
        c.y = {y, y, y, y, y, y};
    }
    return model;
}

// An engine over the factory model and tables, a scripted prompter and a fixed day
// (Monday 2 March 2026). The windows accept every proposal unless a test sets its own;
// the confirmation windows are off unless a test turns them on.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        model = factoryModel();
        QString error;
        EXPECT_TRUE(tables.loadFolder(QStringLiteral(VELK_FACTORY_DIR), &error)) << error.toStdString();
        config.confirmCalculation = false;
        config.confirmNextControl = false;
        config.intervals = {{28, 14, 14, 7, 7, 5, 2, 1, 1}};
        config.doctorName = QStringLiteral("Dott. Rossi");
        state.start_date = today;
    }

    DoseEngine &engine()
    {
        CalcDialogs windows = dialogs.all();
        if (confirmation)
            windows.confirmation = confirmation;
        if (bleedingRisk)
            windows.bleedingRisk = bleedingRisk;
        if (nextControl)
            windows.nextControl = nextControl;
        if (manual)
            windows.manual = manual;
        m_engine = std::make_unique<DoseEngine>(
            state, model, config, EngineServices{&prompter, &tables, &clock, nullptr, nullptr}, windows);
        return *m_engine;
    }

    // The report of the engine last made.
    const CalcReport &report() const { return m_engine->report(); }

    // Inputs of a free calculation.
    static CalcInputs inputs(const QString &dose, const QString &previous, const QString &last,
                             const QString &age = QStringLiteral("60"),
                             const QString &target = QStringLiteral("2,5"))
    {
        CalcInputs in;
        in.dose = dose;
        in.previous_inr = previous;
        in.last_inr = last;
        in.age = age;
        in.target = target;
        return in;
    }

    const QDate today{2026, 3, 2};
    FixedClock clock{today};
    CalcState state;
    DoseModel model;
    EngineConfig config;
    CsvDistributionTables tables;
    ScriptedPrompter prompter;
    AcceptingDialogs dialogs;
    // Windows that answer differently from `dialogs`, when set.
    ConfirmationDialog *confirmation = nullptr;
    BleedingRiskDialog *bleedingRisk = nullptr;
    NextControlDialog *nextControl = nullptr;
    ManualDistributionDialog *manual = nullptr;

private:
    std::unique_ptr<DoseEngine> m_engine;
};
