// The dose variation: how many mg/week to add to or take from the current dose.

#include "DoseEngine.h"

#include "ConfirmationLogic.h"
#include "DoseModel.h"
#include "DoseRounding.h"
#include "EngineFailure.h"
#include "Prompter.h"

#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

float signOf(float v)
{
    return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

// A division the way the calculation may meet it: a zero divisor is a failure of the
// step, never an infinite variation.
float divide(float a, float b)
{
    if (b == 0)
        throw EngineFailure(QStringLiteral("Divisione per zero"));
    return a / b;
}

} // namespace

float DoseEngine::VARCALC(float current_dose, float previous_inr, float last_inr, float target_inr, float age)
{
    try {
        return runVarcalc(current_dose, previous_inr, last_inr, target_inr, age);
    } catch (const EngineFailure &e) {
        const QString text = e.text();
        m_services.prompter->inform(
            text + QStringLiteral(" Routine VARCALC codice interno da comunicare al supporto: ") +
            QString::number(m_state.error_step));
        // A failed variation is no variation: the calculation stops here instead of
        // reporting an unchanged dose.
        m_state.cancelled = true;
        return 0;
    }
}

float DoseEngine::runVarcalc(float d, float p, float L, float T, float age)
{
    CalcState &s = m_state;
    const bool warfarin = s.drug == DrugKind::Warfarin;
    m_variationFromDoctor = false;

    // 1
    s.explanation.clear();
    if (warfarin && s.no_quarters)
        s.explanation =
            QStringLiteral("E' stato richiesto di non utilizzare quarti di compressa di warfarin.") + CRLF;

    // 2
    if (s.range_min == 0)
        s.range_min = float(T - 0.5);
    if (s.range_max == 0)
        s.range_max = float(T + 0.5);

    // 3, 4
    s.in_range = L >= s.range_min && L <= s.range_max;
    const float dp = p - T;
    const float dl = L - T;
    s.explanation +=
        s.in_range
            ? QStringLiteral("L'attuale INR è nel range desiderato, con scostamento dal target di  ")
            : QStringLiteral("L'ultimo INR è fuori dal range desiderato, con scostamento dal target di  ");
    s.explanation += fmt(dl, QStringLiteral("#0.0#")) + CRLF;

    // 5: distance in whole percent of the target, truncated
    s.error_step = 5;
    const int k = int(std::trunc(divide(100 * std::fabs(L - T), T)));
    s.error_step = 6;
    float f = m_model.curve(ModelCurveId::DoseVariation).at(k) / 100;

    // 6, 7
    s.explanation += QStringLiteral("Parametri considerati:") + CRLF;
    s.explanation += QStringLiteral("ultimi 2 valori INR: [") + num(p) + QStringLiteral("] -> [") + num(L) +
                     QStringLiteral("]  dose corrente: ") + num(d) + QStringLiteral(" età: ") + num(age) +
                     QStringLiteral(" target: ") + num(T) + CRLF;
    s.explanation += QStringLiteral("variazione di dose ipotizzata ad inizio calcolo: ") +
                     fmt(f * d, QStringLiteral("##0.0##")) + QStringLiteral(" mg/settimana") + CRLF;

    // 8: high-dose limiter
    const float h =
        m_model
            .curve(warfarin ? ModelCurveId::HighDoseLimitWarfarin : ModelCurveId::HighDoseLimitAcenocoumarol)
            .at(d);
    s.explanation += warfarin
                         ? QStringLiteral("per effetto de coefficiente limitazione per alte dosi abbiamo una "
                                          "riduzione della  variazione a :")
                         : QStringLiteral("per effetto de coefficiente limitazione per alte dosi abbiamo una "
                                          "riduzione della  variazione a : :");
    s.explanation += fmt(d * h * f, QStringLiteral("##.0#")) + CRLF;
    f = h * f;

    // 9: trend, only with both INRs on the same side of the target
    s.error_step = 8;
    float t = 1;
    s.favourable_trend = false;
    if ((dl > 0 && dp > 0) || (dl < 0 && dp < 0)) {
        s.favourable_trend = (dl > 0 && L < p) || (dl < 0 && L > p);
        if (s.favourable_trend)
            t = m_model.curve(ModelCurveId::TrendMultiplier).at(std::fabs(L - p));
    }
    if (s.favourable_trend) {
        s.explanation +=
            QStringLiteral("la valutazione del trend dell'INR mostra tendenza favorevole.") + CRLF;
        s.explanation += QStringLiteral("La variazione della dose verrà quindi contenuta (moltiplicatore:") +
                         num(t) + QStringLiteral(")") + CRLF;
    }

    // 10: swing between the two INRs
    s.error_step = 9;
    const float sw = m_model.curve(ModelCurveId::InrSwingMultiplier).at(std::fabs(p - L));
    s.explanation +=
        QStringLiteral("il moltiplicatore legato allo scarto tra gli ultimi 2 valori INR vale ") + num(sw) +
        CRLF;

    // 11: age
    s.error_step = 10;
    float a = m_model.curve(L > T ? ModelCurveId::AgeFactorAbove : ModelCurveId::AgeFactorBelow).at(age);
    s.explanation += QStringLiteral("il coefficiente per età (") + num(age) + QStringLiteral(") è pari a: ") +
                     num(a) + CRLF;
    if (!s.in_range) {
        a = 1;
        s.explanation += QStringLiteral("ma viene annullato causa valore INR fuori range. ") + CRLF;
    }

    // 12, 13
    const int sign = L > T ? -1 : 1;
    float v = float(double(sign) * double(a) * double(sw) * double(t) * double(f) * double(d));
    s.explanation +=
        QStringLiteral("La variazione di dose calcolata vale: ") + fmt(v, QStringLiteral("##0.0#")) + CRLF;
    const float r = std::fabs(divide(v, d));

    // 14: acenocoumarol in range, small change: keep the dose for the sake of compliance
    s.error_step = 11;
    if (!warfarin && s.in_range && (r < 0.05 || std::fabs(v) < 0.5)) {
        const float w = v;
        v = 0;
        s.explanation +=
            QStringLiteral(
                "Trovandosi l'INR nel range ed essendo la variazione prevista alquanto contenuta (") +
            fmt(std::fabs(w), QStringLiteral("##0.0#")) + QStringLiteral("),") + CRLF;
        s.explanation += QStringLiteral("- in termini percentuali (") + fmt(r, QStringLiteral("##0.0#%")) +
                         QStringLiteral(")- ,") + CRLF;
        s.explanation +=
            QStringLiteral(
                "al fine di favorire la compliance, si ritiene utile mantenere la dose precedente") +
            CRLF;
    }

    // 15: warfarin in range goes to whole steps (halves up, also for reductions)
    s.error_step = 12;
    if (warfarin) {
        s.min_variation = s.no_quarters ? 2.5f : 1.25f;
        if (s.in_range)
            v = float(s.min_variation * std::floor(v / s.min_variation + 0.5));
    }

    // 16: minimum step
    if (!warfarin && d <= 4) {
        v = float(signOf(v) * 0.5);
    } else if (std::fabs(v) < s.min_variation && !s.in_range) {
        v = signOf(v) * s.min_variation;
        s.explanation +=
            QStringLiteral(
                "Essendo l'INR fuori range la variazione viene comunque portata al minimo utile: ") +
            num(s.min_variation) + CRLF;
    }

    // 17: out of range, a small step on a large dose is doubled
    s.error_step = 13;
    const float q = divide(100 * s.min_variation, d);
    if (!s.in_range && q < 15 && std::fabs(v) - s.min_variation < s.min_variation) {
        v = signOf(v) * 2 * s.min_variation;
        s.explanation +=
            QStringLiteral("l'INR è fuori range: la variazione viene arrotondata in alto a ") + num(v) + CRLF;
    }

    // 18
    if (v != 0)
        s.explanation += QStringLiteral("La dose calcolata è ") + fmt(v + d, QStringLiteral("##.##")) +
                         QStringLiteral(" mg/settimana -salvo arrotondamento-") + CRLF;

    // 19: stability from the swing
    const float g = std::fabs(p - L);
    s.stability = g < 0.5 ? 1 : (g <= 1 ? 2 : 3);

    // 20: the program's ceilings
    const float ceiling = warfarin ? 140.0f : 112.0f;
    if (d + v > ceiling) {
        v = ceiling - d;
        s.explanation +=
            QStringLiteral("Il dosaggio teoricamente richiesto eccede i limiti del programma ") + CRLF;
    }

    // 21: the doctor confirms or overrides
    s.variation = v;
    if (m_config.confirmCalculation) {
        askConfirmation();
        v = s.variation;
    }

    // 22
    if (s.cancelled)
        return 0;
    s.unchanged = v == 0;
    return v;
}

void DoseEngine::askConfirmation()
{
    CalcState &s = m_state;
    s.manual_distribution = false;
    s.variation = arrotonda_dose(s.variation, s.drug, s.stored_dose);
    s.user_adjustment = 0;

    ConfirmationRequest request{s.variation, s.current_dose,     s.explanation,
                                s.stability, s.minimise_reentry, s.drug};
    const ConfirmationAnswer answer =
        m_dialogs.confirmation
            ? m_dialogs.confirmation->confirm(request)
            : ConfirmationAnswer{ConfirmationAnswer::Choice::Accept, s.variation, s.minimise_reentry};
    if (s.stability == 3)
        s.minimise_reentry = answer.minimise_reentry;

    using Choice = ConfirmationAnswer::Choice;
    switch (answer.choice) {
    case Choice::Accept:
        log(QStringLiteral(">[conferma:cmd1_click] accettata la dose proposta"));
        break;
    case Choice::UserVariation: {
        // A typed variation keeps within the bounds of the window's arrows.
        const float edited = confirmationBounded(answer.edited_variation, s.current_dose, s.drug);
        s.user_adjustment = edited - s.variation;
        s.variation = edited;
        m_variationFromDoctor = true;
        log(QStringLiteral(">[conferma: cmd1_click] accettata la variazione utente"));
        break;
    }
    case Choice::KeepPrevious:
        s.variation = 0;
        m_variationFromDoctor = true;
        log(QStringLiteral(">[conferma: cmd1_click] l'utente decide di non variare la dose precedente"));
        break;
    case Choice::Cancel:
        s.cancelled = true;
        s.manual_distribution = false;
        log(QStringLiteral(">[conferma:cmd1_click] procedura di calcolo annullata"));
        break;
    case Choice::Manual:
        s.manual_distribution = true;
        log(QStringLiteral(">[conferma:cmd2_click] l'utente decide di impostare dose e distribuzione"));
        break;
    }
}
