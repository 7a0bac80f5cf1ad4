/*
 * Runs one weekly-dose calculation. brain resets the shared CalcState and reads the target, then
 * check_dati validates the typed inputs and stores them. VARCALC gives the variation, which brain
 * bounds and adds to the current dose; brain then sets the suspension and vitamin-K flags from the
 * last INR and hands off to tr_dose for the distribution and report. The prompter is dereferenced
 * without a check, so it must be set, while log, cues and clock fall back to doing nothing or to
 * the system date. Any EngineFailure thrown inside brain is caught there and shown with
 * error_step, which brain advances before each stage.
 */
#include "DoseEngine.h"

#include "Clock.h"
#include "CuePlayer.h"
#include "DiagnosticLog.h"
#include "EngineFailure.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <cmath>

namespace {

// The number a box holds when it holds a positive one, else 0.
float positiveNumber(const QString &text)
{
    // Zero, negative and unreadable text all give 0, which callers treat as "absent": "-3" gives
    // 0.
    const std::optional<double> v = NumberFormat::parse(text);
    return (v && *v > 0) ? float(*v) : 0.0f;
}

float signOf(float v)
{
    // A zero variation yields sign 0, so step 7 in brain leaves it at 0 rather than turning it
    // into ±1.25.
    return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

} // namespace

// State, model and config are held by reference and must outlive the engine; services and dialogs
// are stored by value.
DoseEngine::DoseEngine(CalcState &state, const DoseModel &model, const EngineConfig &config,
                       EngineServices services, CalcDialogs dialogs)
    : m_state(state), m_model(model), m_config(config), m_services(services), m_dialogs(dialogs)
{
}

QString DoseEngine::num(float value) const
{
    return NumberFormat::general(value, m_config.decimalSeparator);
}

QString DoseEngine::fmt(float value, const QString &pattern) const
{
    return NumberFormat::pattern(value, pattern, m_config.decimalSeparator);
}

void DoseEngine::log(const QString &text) const
{
    if (m_services.log)
        m_services.log->write(text);
}

void DoseEngine::cue(int n) const
{
    if (m_services.cues)
        m_services.cues->play(n);
}

QDate DoseEngine::today() const
{
    return m_services.clock ? m_services.clock->today() : QDate::currentDate();
}

CheckResult DoseEngine::check_dati(const CalcInputs &in)
{
    CalcState &s = m_state;
    Prompter &prompter = *m_services.prompter;
    CheckResult result;
    // Marks the copy invalid, records the box to focus, and returns it as the method's result.
    auto fail = [&result](InputField field) {
        result.valid = false;
        result.focus = field;
        return result;
    };
    const QString title = QStringLiteral("Attenzione");

    // 1
    log(QStringLiteral(">[start:check_dati]apertura funzione controllo dati"));
    result.valid = true;

    // 2
    if (s.target_inr < 1.5 || s.target_inr > 4.5) {
        // The accepted target is 1.5 to 4.5, inclusive at both ends.
        prompter.inform(QStringLiteral("target INR  (") + num(s.target_inr) +
                            QStringLiteral(" )  fuori dal range previsto"),
                        title, PromptIcon::Warning);
        return fail(InputField::Target);
    }

    // 3: a free calculation takes its range from the target; a loaded patient's range
    // was set when he was loaded, and a change of the target clears it (0) so that the
    // range follows the new target here too.
    if (!in.patient.loaded || (s.range_min == 0 && s.range_max == 0)) {
        // A target of 2.5 gives a range of 2.0 to 3.0.
        s.range_max = float(s.target_inr + 0.5);
        s.range_min = float(s.target_inr - 0.5);
    }

    // 4: the box is the only source of the dose (the dose-entry windows write into it):
    // an emptied box never brings back the dose of an earlier calculation.
    s.current_dose = positiveNumber(in.dose);
    // The dose must be greater than 0 and at most 140, so an empty box (0) is rejected.
    if (s.current_dose > 140 || s.current_dose <= 0) {
        cue(2);
        prompter.inform(QStringLiteral("dato dose settimanale corrente di farmaco assente o fuori range"),
                        title, PromptIcon::Warning);
        return fail(InputField::Dose);
    }

    // 5
    s.previous_inr = positiveNumber(in.previous_inr);
    if (s.previous_inr <= 0 || s.previous_inr > 20) {
        cue(2);
        if (!prompter.confirm(QStringLiteral("precedente inr assente o inattendibile. Ignorare tale dato?")))
            return fail(InputField::PreviousInr);
        // Once the doctor agrees to ignore it, 0 marks the previous INR as absent for step 7.
        s.previous_inr = 0;
    }

    // 6
    s.last_inr = positiveNumber(in.last_inr);
    if (s.last_inr <= 0 || s.last_inr > 20) {
        cue(2);
        prompter.inform(QStringLiteral("ultimo valore INR assente o fuori range"));
        return fail(InputField::LastInr);
    }

    // 7: no previous INR: no trend
    if (s.previous_inr == 0) {
        // With the previous INR empty and a last INR of 3.1, both become 3.1, and
        // previous_inr_text lets the window show the filled value.
        s.previous_inr = s.last_inr;
        result.previous_inr_text = num(s.last_inr);
    }

    // 8
    s.age = float(NumberFormat::parseOrZero(in.age));
    // parseOrZero keeps negative values, unlike positiveNumber. Only an age of 0 defaults to 50
    // after confirmation; a confirmed 105 stays 105.
    if (s.age < 10 || s.age > 100) {
        cue(2);
        if (!prompter.confirm(QStringLiteral("Età non indicata o fuori range. Proseguire comunque?")))
            return fail(InputField::Age);
        if (s.age == 0)
            s.age = 50;
    }

    // 9
    s.no_quarters = in.no_quarters;
    // brain overrides this value for acenocoumarol.
    s.min_variation = in.no_quarters ? 2.5f : 1.25f;
    log(QStringLiteral(">[start:check_dati]controllo dati ok"));
    return result;
}

BrainOutcome DoseEngine::brain(const CalcInputs &in)
{
    CalcState &s = m_state;
    BrainOutcome out;
    // Nothing decided in the previous calculation may reach this one.
    s.beginCalculation();
    // Cleared here so that report() and variationFromDoctor() describe only this call, including
    // one that stops early.
    m_report = CalcReport();
    m_variationFromDoctor = false;

    try {
        // 1, 2
        s.error_step = 1;
        log(QStringLiteral(">[start:brain] avvio dell routine"));
        s.error_step = 2;
        s.vitk_alert = false;
        s.very_high_inr = false;
        // Read before check_dati, which checks s.target_inr; unreadable text gives 0 and is
        // rejected at its step 2.
        s.target_inr = float(NumberFormat::parseOrZero(in.target));

        // 3
        out.check = check_dati(in);
        if (!out.check.valid)
            return out;

        // 4
        s.error_step = 3;
        // For acenocoumarol the minimum is 1 whether or not quarters are excluded.
        if (s.drug == DrugKind::Acenocoumarol)
            s.min_variation = 1;
        else
            s.min_variation = s.no_quarters ? 2.5f : 1.25f;

        // 5, 6
        log(QStringLiteral(">[start:brain] chiama funzione varcalc"));
        float v = VARCALC(s.current_dose, s.previous_inr, s.last_inr, s.target_inr, s.age);
        log(QStringLiteral(">[start:brain]calcolo eseguito. Variazione calcolata pari a ") + num(v));
        // Returns with report_ready false and an empty status line.
        if (s.cancelled)
            return out;

        // 7: out of range, a computed variation below the useful minimum becomes
        // ±1.25; what the doctor typed stands as typed
        if (!m_variationFromDoctor && std::fabs(v) < s.min_variation && !s.in_range)
            v = float(signOf(v) * 1.25);

        // 8: never a negative weekly dose
        if (v + s.current_dose < 0)
            v = -s.current_dose;
        // A current dose of 5 and a variation of -7.5 become a variation of -5, so the new dose is
        // 0.
        s.new_dose = v + s.current_dose;
        log(QStringLiteral(">[start:brain]dose calcolata: ") + num(s.new_dose));

        // 9
        if (s.new_dose <= 10 && s.drug == DrugKind::Warfarin && s.no_quarters) {
            const PromptMessage question{
                QStringLiteral(
                    "Attenzione: per dosaggi di questa entità Velk raccomanda di utilizzare il quarto di "
                    "compressa\nPremere Yes per consentire questa possibilità, No qualora si voglia "
                    "evitare comunque l'uso dei quarti"),
                QString(), PromptButtons::YesNo, PromptIcon::None};
            // Clearing no_quarters before tr_dose lets the distribution use quarters, and the
            // outcome tells the window to uncheck its box.
            if (m_services.prompter->ask(question) == PromptAnswer::Yes) {
                s.no_quarters = false;
                out.no_quarters_unchecked = true;
            }
        }

        // 10: vitamin K and suspension days
        s.error_step = 14;
        const float L = s.last_inr;
        // Later thresholds override earlier ones. With range_max 3.0, an INR of 3.6 without a
        // favourable trend gives 1 day; 5 or more gives 1 day whatever the trend; 8 gives 2 days
        // with the vitamin-K alert; 9.5 also sets very_high_inr.
        s.suspension_days = 0;
        if (L > s.range_max + 0.5 && !s.favourable_trend)
            s.suspension_days = 1;
        if (L >= 5) {
            s.vitk_alert = true;
            s.suspension_days = 1;
        }
        if (L >= 7.5) {
            s.vitk_alert = true;
            s.suspension_days = 2;
        }
        if (L >= 9) {
            s.suspension_days = 2;
            s.very_high_inr = true;
        }

        // 11
        s.patient_name = in.name.toUpper();

        // 13
        s.error_step = 15;
        log(QStringLiteral(">[start:brain]apertura funzione distribuzione dose"));
        // The report is ready only when tr_dose returns true.
        out.report_ready = tr_dose(in.patient);

        // 12, once the distribution has fixed the dose the tablets give: the status line
        // states the same dose as the report.
        if (s.new_dose != s.current_dose)
            out.status_line = QStringLiteral("nuova dose > ") + fmt(s.new_dose, QStringLiteral("###.##")) +
                              QStringLiteral(" (") +
                              fmt(s.new_dose - s.current_dose, QStringLiteral("###.## mg")) +
                              QStringLiteral(")");
        else
            out.status_line = QStringLiteral("terapia invariata");
    } catch (const EngineFailure &e) {
        // Appends error_step so the message shows which stage was running. out.check keeps the
        // check's result, and status_line stays empty.
        const QString text = e.text();
        m_services.prompter->inform(text + QStringLiteral(" codice interno da comunicare al supporto: ") +
                                    QString::number(s.error_step));
        out.report_ready = false;
    }
    return out;
}
