#pragma once

#include "DrugKind.h"
#include "EngineConfig.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class ProtocolPage;

/// The two starting schemes of a new therapy.
enum class InitiationScheme {
    Standard, ///< "avvio ordinario TAO"
    Rapid,    ///< "avvio rapido TAO", with a loading dose
};

/// What the starting document takes from the main window.
struct InitiationInputs {
    InitiationScheme scheme = InitiationScheme::Standard;
    QString ageText;    ///< the age box as typed
    QString targetText; ///< the target box as typed
    DrugKind drug = DrugKind::Warfarin;
    QString patientName;
    QDate today;
    QString heading; ///< report message 0
    QString doctorName;
    ReportLayout layout; ///< separator line and interline of the day lines
    QChar separator = QLatin1Char(',');
};

/// One day of the starting document.
struct InitiationDay {
    QDate date;
    QString text;                 ///< what the day says (the text view's words)
    std::optional<float> tablets; ///< tablets to take; none from the control day on
};

/// The starting document and the values it leaves in the main window.
struct InitiationDocument {
    QList<InitiationDay> schedule; ///< the days listed
    QString text; ///< the text view, lines ending in CR or CR LF
    QString page; ///< the page view
    float target = 2.5f;
    float weeklyDose = 0; ///< mg/week of the daily tablets
    QDate nextControl;
    int interval = 0;  ///< days from today to the control
    int days = 0;      ///< days listed
    QString doseField; ///< the weekly dose box ("35", "17,5")
    QString inrField;  ///< the two INR boxes ("1" standard, "1,0" rapid)
};

/// The fixed starting schemes by age and drug: the day-by-day document, the next
/// control (off Sunday) and the weekly dose the tablets make.
namespace TherapyInitiation {

/// The message for a missing, zero or negative age.
QString ageRefusal();

/// Tablets a day: standard one (over 70 a half), rapid two (over 70 one).
float tabletsPerDay(InitiationScheme scheme, double age);
/// The weekly dose the scheme's daily tablets make: 5 mg warfarin or 4 mg acenocoumarol
/// tablets, seven days.
float weeklyDose(InitiationScheme scheme, double age, DrugKind drug);
/// The control day: today + 3 (standard) or + 2 (rapid), a Sunday moved to Monday.
QDate controlDay(InitiationScheme scheme, const QDate &today);
/// The target read from its box: outside 1.5 to 4 (or unreadable) it is 2.5.
float target(const QString &text);
/// The day's words from the control day on: the dose waits for the INR of that day.
QString doseAfterControl(const QDate &control);
/// The line on the heparin beside the anticoagulant for a venous thrombosis.
QString venousThrombosisNote();

/// The document for the inputs; nothing when the age is missing or not positive. The
/// days before the control carry the scheme's tablets; the control day and the days
/// after it carry no fixed dose.
std::optional<InitiationDocument> compose(const InitiationInputs &in, const ProtocolPage &page);

} // namespace TherapyInitiation
