#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

class Prompter;

/// The thrombotic risk the doctor states in the surgery window.
enum class ThromboticRisk { None, High, Moderate, Low };

/// The field of the surgery window an analysis refusal points at.
enum class AnalysisField { None, Risk, Weight, Height, Product, Clearance };

/// What "ANALISI" reads from the window.
struct AnalysisInputs {
    ThromboticRisk risk = ThromboticRisk::None;
    QString weightText; ///< kg
    QString heightText; ///< metres
    bool male = false;
    int ageYears = 0; ///< the patient's age in completed years
    bool productChosen = false;
    int units = 0; ///< the chosen product's units (0: its name states none)
    /// Injections a day at therapeutic strength the product information gives for the
    /// chosen product (none: not stated).
    std::optional<int> productRegimen;
    /// Injections a day the doctor chose (1 to 3); 0 lets the analysis choose by the risk.
    int dosesADay = 0;
    QString clearanceText; ///< creatinine clearance, ml/min; empty when not given
    QChar separator = QLatin1Char(',');
};

/// The lean body mass and how it was estimated.
struct LeanMass {
    float kg = 0;
    float bmi = 0;
    bool janmahasatian = false; ///< the James formula is past its peak at this BMI
};

/// What the analysis found.
struct AnalysisOutcome {
    bool done = false;                         ///< the analysis ended: ESEGUI may follow
    AnalysisField focus = AnalysisField::None; ///< the field to correct when not done
    float leanMass = 0;                        ///< kg
    float bmi = 0;
    bool janmahasatian = false;
    bool therapeutic = false; ///< the therapeutic scheme: high risk, below 75 years
    int suggestedUnits = 0;   ///< the dose of one injection the analysis suggests
    int dosesADay = 0;        ///< the injections a day of the plan
    QString text;             ///< the analysis text, lines ending in CR LF
    QStringList warnings;     ///< every warning of the text and every question asked
};

/// Lean body mass by the James formula, weight in kg and height in metres. It rises with
/// the weight up to `jamesPeakBmi` and falls after it, to zero and below.
float massa_magra(bool male, float weightKg, float heightM);
/// The body-mass index at which the James formula stops rising with the weight (about
/// 43 for men, 36 for women): where its derivative in the weight is zero.
double jamesPeakBmi(bool male);
/// Lean body mass by the Janmahasatian formula (Clin Pharmacokinet 2005;44:1051-65).
float janmahasatianLeanMass(bool male, float weightKg, float heightM);
/// The James formula where it is valid, the Janmahasatian formula past its peak.
LeanMass stima_massa_magra(bool male, float weightKg, float heightM);

/// "ANALISI": checks the inputs (each refusal is a message and a field to correct),
/// estimates the lean body mass, suggests the heparin dose for the risk and checks the
/// chosen package against it, the product's regimen and the kidney function, asking the
/// doctor to go on where something is amiss.
AnalysisOutcome analizza(const AnalysisInputs &in, Prompter &prompter);
