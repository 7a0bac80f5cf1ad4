#pragma once

#include "CalcDialogs.h"
#include "CalcReport.h"
#include "CalcState.h"
#include "EngineConfig.h"

#include <QString>
#include <optional>

class Clock;
class CuePlayer;
class DiagnosticLog;
class DistributionTableSource;
class DoseModel;
class Prompter;
struct TabletText;

/// What the calculation needs to know of the patient in hand.
struct PatientFacts {
    bool loaded = false;            ///< an archived patient is loaded (not a free calculation)
    QString sex;                    ///< "M", "F" or empty
    bool four_mg_only = false;      ///< acenocoumarol: uses only 4 mg tablets
    bool always_available = false;  ///< can come for a control on any day
    bool last_reading_flag = false; ///< `res_log_1` of the patient's last stored reading
};

/// The main window's inputs as typed, for one calculation.
struct CalcInputs {
    QString dose;             ///< "DOSE settimanale"
    QString previous_inr;     ///< "precedente valore INR"
    QString last_inr;         ///< "nuovo valore INR"
    QString age;              ///< "Eta' dell'assistito"
    QString target;           ///< "target INR"
    QString name;             ///< "NOME DEL PAZIENTE -OPZIONALE-"
    bool no_quarters = false; ///< "non usare quarti" checked
    PatientFacts patient;
};

/// The input box the main window should put the focus on.
enum class InputField { None, Target, Dose, PreviousInr, LastInr, Age };

/// Outcome of the input check.
struct CheckResult {
    bool valid = false;
    InputField focus = InputField::None;
    /// The previous-INR box's new text when the check filled it from the last INR.
    std::optional<QString> previous_inr_text;
};

/// Outcome of one calculation, for the main window.
struct BrainOutcome {
    CheckResult check;
    bool no_quarters_unchecked = false; ///< the doctor allowed quarters: uncheck the box
    QString status_line;                ///< the main window's hint line, when set
    bool report_ready = false;          ///< a report was composed and may be printed
};

/// Services a calculation uses; `log` and `cues` may be missing.
struct EngineServices {
    Prompter *prompter = nullptr;
    DistributionTableSource *tables = nullptr;
    const Clock *clock = nullptr;
    const DiagnosticLog *log = nullptr;
    CuePlayer *cues = nullptr;
};

/// The dose calculation of the main window: input check, dose variation, confirmation,
/// new weekly dose, vitamin-K and suspension flags, weekly distribution and report body.
class DoseEngine {
public:
    DoseEngine(CalcState &state, const DoseModel &model, const EngineConfig &config, EngineServices services,
               CalcDialogs dialogs = {});

    /// The whole calculation for the main window's inputs.
    BrainOutcome brain(const CalcInputs &inputs);

    /// Reads and checks the inputs into the state, asking the doctor where the main
    /// window would.
    CheckResult check_dati(const CalcInputs &inputs);

    /// The variation of the weekly dose (mg/week) for the state's drug and range,
    /// explained in `explanation`; may open the confirmation window. 0 when the doctor
    /// or a failure cancelled the calculation (`cancelled` is then set).
    float VARCALC(float current_dose, float previous_inr, float last_inr, float target_inr, float age);

    /// Distributes the state's new weekly dose and composes the report. False when the
    /// calculation ended without a report (cancelled, no table row, a failure).
    bool tr_dose(const PatientFacts &patient);

    /// The report of the last calculation.
    const CalcReport &report() const { return m_report; }

    /// True when the variation came from the doctor in the confirmation window rather
    /// than from the model.
    bool variationFromDoctor() const { return m_variationFromDoctor; }

private:
    float runVarcalc(float d, float p, float L, float T, float age);
    void askConfirmation();
    void classify(const PatientFacts &patient);
    bool distribute(const PatientFacts &patient);
    bool distribuisci_warfarin();
    bool distribuisci_acenocumarolo(const PatientFacts &patient);
    void scrivi_manuale();
    void addSuspensionDays(int days, const QString &drugName, const QString &code, const QString &picture);
    /// The first day's text with the vitamin-K advice when there is some (its page row
    /// in `pageText`); any other day as it is.
    QString withAdvice(const TabletText &day, bool firstDay, QString *pageText) const;
    void closeVitaminK(bool veryHigh);
    /// One day: its report line, and its page row saying `pageText` (the line's text
    /// when empty).
    void addLine(const QDate &date, const QString &code, const QString &text, const QString &picture,
                 bool suspension, const QString &pageText = {});
    QString lineEnd() const;
    QString num(float value) const;
    QString fmt(float value, const QString &pattern) const;
    void log(const QString &text) const;
    void cue(int n) const;
    QDate today() const;

    CalcState &m_state;
    const DoseModel &m_model;
    const EngineConfig &m_config;
    EngineServices m_services;
    CalcDialogs m_dialogs;
    CalcReport m_report;
    bool m_variationFromDoctor = false;
    QString m_schedule; ///< schedule lines of the report being composed
};
