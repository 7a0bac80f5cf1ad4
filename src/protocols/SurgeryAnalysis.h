#pragma once

#include <QChar>
#include <QString>

class Prompter;

/// The thrombotic risk the doctor states in the surgery window.
enum class ThromboticRisk { None, High, Moderate, Low };

/// The field of the surgery window an analysis refusal points at.
enum class AnalysisField { None, Risk, Weight, Height, Product };

/// What "ANALISI" reads from the window.
struct AnalysisInputs {
    ThromboticRisk risk = ThromboticRisk::None;
    QString weightText; ///< kg
    QString heightText; ///< metres
    bool male = false;
    int ageYears = 0; ///< the patient's age in completed years
    bool productChosen = false;
    int units = 0; ///< the chosen product's units (0: its name states none)
    QChar separator = QLatin1Char(',');
};

/// What the analysis found.
struct AnalysisOutcome {
    bool done = false;                         ///< the analysis ended: ESEGUI may follow
    AnalysisField focus = AnalysisField::None; ///< the field to correct when not done
    float leanMass = 0;                        ///< kg
    int dosesADay = 0;                         ///< the injections a day to select (0: leave the choice)
    QString text;                              ///< the analysis text, lines ending in CR LF
};

/// Lean body mass (James formula), weight in kg and height in metres.
float massa_magra(bool male, float weightKg, float heightM);

/// "ANALISI": checks the inputs (each refusal is a message and a field to correct),
/// estimates the lean body mass, suggests the heparin dose for the risk and checks that
/// the chosen package holds enough of it, asking the doctor to go on when it does not.
AnalysisOutcome analizza(const AnalysisInputs &in, Prompter &prompter);
