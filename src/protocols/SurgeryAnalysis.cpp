#include "SurgeryAnalysis.h"

#include "NumberFormat.h"
#include "Prompter.h"

#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The coefficients of the James formula: a * W - b * W^2 / H^2, H in cm.
constexpr double kJamesMale[2] = {1.10, 128};
constexpr double kJamesFemale[2] = {1.07, 148};

// Outside these the formulas were never meant to be used, and the weight or the height
// is more likely a slip of the keyboard.
constexpr double kLeastBmi = 15;
constexpr double kMostBmi = 60;

// A syringe holding more than this share above the suggested dose is pointed out.
constexpr double kOversize = 1.2;
// The usual prophylactic dose of one injection (3700 - 5000 U/die).
constexpr int kProphylacticDose = 5000;
// Below this creatinine clearance (ml/min) low-molecular-weight heparins accumulate.
constexpr double kLowClearance = 30;

AnalysisOutcome refuse(Prompter &prompter, const QString &text, AnalysisField focus)
{
    prompter.inform(text, QStringLiteral("Attenzione"), PromptIcon::Warning);
    AnalysisOutcome out;
    out.focus = focus;
    return out;
}

// A confirmation; true to go on.
bool goOn(Prompter &prompter, const QString &text, const QString &title)
{
    return prompter.ask({text, title, PromptButtons::OkCancel, PromptIcon::Warning}) == PromptAnswer::Ok;
}

QString number(double value, QChar separator)
{
    return NumberFormat::pattern(value, QStringLiteral("#####"), separator);
}

} // namespace

float massa_magra(bool male, float weightKg, float heightM)
{
    const double *k = male ? kJamesMale : kJamesFemale;
    const double w = weightKg;
    const double h = double(heightM) * 100;
    return float(k[0] * w - k[1] * w * w / (h * h));
}

double jamesPeakBmi(bool male)
{
    // d/dW (a W - b W^2 / H^2) = a - 2 b W / H^2 is zero at W / H^2 = a / 2b (H in cm),
    // that is at a BMI of 10000 a / 2b.
    const double *k = male ? kJamesMale : kJamesFemale;
    return 10000 * k[0] / (2 * k[1]);
}

float janmahasatianLeanMass(bool male, float weightKg, float heightM)
{
    const double w = weightKg;
    const double bmi = w / (double(heightM) * heightM);
    return float(9270 * w / ((male ? 6680 : 8780) + (male ? 216 : 244) * bmi));
}

LeanMass stima_massa_magra(bool male, float weightKg, float heightM)
{
    LeanMass m;
    m.bmi = float(double(weightKg) / (double(heightM) * heightM));
    m.janmahasatian = m.bmi > jamesPeakBmi(male);
    m.kg = m.janmahasatian ? janmahasatianLeanMass(male, weightKg, heightM)
                           : massa_magra(male, weightKg, heightM);
    return m;
}

AnalysisOutcome analizza(const AnalysisInputs &in, Prompter &prompter)
{
    // 1
    if (in.risk == ThromboticRisk::None)
        return refuse(prompter, QStringLiteral("precisare valutazione del rischio trombotico"),
                      AnalysisField::Risk);

    // 2
    const std::optional<double> weight = NumberFormat::parse(in.weightText);
    const std::optional<double> height = NumberFormat::parse(in.heightText);
    if (!weight || *weight <= 0)
        return refuse(prompter, QStringLiteral("peso assente o non valido"), AnalysisField::Weight);
    if (!height || *height <= 0)
        return refuse(prompter, QStringLiteral("altezza assente o non valida"), AnalysisField::Height);
    if (*weight < 30 || *weight > 200)
        return refuse(prompter, QStringLiteral("peso non valido"), AnalysisField::Weight);
    if (*height < 1 || *height > 2.2)
        return refuse(prompter, QStringLiteral("altezza non valida: esprimere in metri"),
                      AnalysisField::Height);
    std::optional<double> clearance;
    if (!in.clearanceText.trimmed().isEmpty()) {
        clearance = NumberFormat::parse(in.clearanceText);
        if (!clearance || *clearance <= 0 || *clearance > 250)
            return refuse(prompter,
                          QStringLiteral("clearance creatinina non valida: indicare i ml/min (da 1 a 250)"),
                          AnalysisField::Clearance);
    }

    // 3: the James formula peaks and then falls to zero and below; past its peak the
    // Janmahasatian formula, which keeps rising with the weight, takes over.
    AnalysisOutcome out;
    const LeanMass lean = stima_massa_magra(in.male, float(*weight), float(*height));
    const QString bmiText = NumberFormat::pattern(lean.bmi, QStringLiteral("##.#"), in.separator);
    if (lean.bmi < kLeastBmi || lean.bmi > kMostBmi)
        return refuse(prompter,
                      QStringLiteral("indice di massa corporea %1 fuori dai limiti della stima della massa "
                                     "magra (da 15 a 60): controllare peso e altezza")
                          .arg(bmiText),
                      AnalysisField::Weight);
    if (lean.kg <= 0)
        return refuse(prompter, QStringLiteral("massa magra non stimabile: controllare peso e altezza"),
                      AnalysisField::Weight);
    out.leanMass = lean.kg;
    out.bmi = lean.bmi;
    out.janmahasatian = lean.janmahasatian;

    // 4
    if (!in.productChosen)
        return refuse(prompter, QStringLiteral("nessun farmaco indicato!"), AnalysisField::Product);
    const int u = in.units;

    // 5
    QString t = QStringLiteral("Soggetto");
    t += in.male ? QStringLiteral(" di sesso maschile") : QStringLiteral(" di sesso femminile");
    t += QStringLiteral(" dell'età di anni ") + QString::number(in.ageYears);
    t += QStringLiteral(". Stima della massa corporea magra: ");
    t += NumberFormat::pattern(out.leanMass, QStringLiteral("###.#"), in.separator);
    t += QStringLiteral(" Kg");
    if (lean.janmahasatian)
        t += QStringLiteral(" (formula di Janmahasatian: con un indice di massa corporea di ") + bmiText +
             QStringLiteral(" la formula di James non è attendibile)");
    t += CRLF + QStringLiteral("con rischio trombotico definito ");
    switch (in.risk) {
    case ThromboticRisk::Low:
        t += QStringLiteral("lieve");
        break;
    case ThromboticRisk::Moderate:
        t += QStringLiteral("moderato");
        break;
    default:
        t += QStringLiteral("elevato");
        break;
    }
    t += CRLF;

    // Each warning stands in the text; the questions are asked after the suggestion.
    auto warn = [&](const QString &line) {
        t += CRLF + line;
        out.warnings << line;
    };
    auto ask = [&](const QString &question, const QString &title) {
        if (!out.warnings.contains(question))
            out.warnings << question;
        return goOn(prompter, question, title);
    };
    const QString goOnAnyway = CRLF + QStringLiteral("premere OK per procedere comunque");
    const QString confirmTitle = QStringLiteral("richiesta conferma");

    // 6
    const QString prophylacticQuestion =
        QStringLiteral(
            "ATTENZIONE: la confezione prescelta non sembra contenere sufficiente principio attivo per "
            "una dose profilattica adeguata (almeno 3500 U)") +
        goOnAnyway;
    const int defaultDoses = in.risk == ThromboticRisk::High ? 2 : 1;
    const int n = in.dosesADay >= 1 && in.dosesADay <= 3 ? in.dosesADay : defaultDoses;
    out.dosesADay = n;
    out.therapeutic = in.risk == ThromboticRisk::High && in.ageYears < 75;
    switch (in.risk) {
    case ThromboticRisk::Low:
        t += QStringLiteral("Si suggerisce di utilizzare eparina a basso pm nelle usuali dosi profilattiche "
                            "(3700 - 5000 U/die)  una volta al dì.");
        if (u < 3500) {
            warn(QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere sufficiente "
                                "principio attivo per una dose profilattica completa (almeno 3500 U)"));
            if (!ask(prophylacticQuestion, confirmTitle))
                return {};
        }
        break;
    case ThromboticRisk::Moderate:
        t += QStringLiteral("Si suggerisce di utilizzare eparina a basso pm in  dose profilattica "
                            "(3700 - 5000 U/die) una volta al dì.");
        if (u < 3500 && !ask(prophylacticQuestion, confirmTitle))
            return {};
        break;
    default:
        if (!out.therapeutic) {
            t += QStringLiteral(
                "In considerazione dell'età avanzata, può essere opportuno utilizzare eparina a "
                "basso pm alla  usuale dose profilattica  con intervallo di 12 ore.");
        } else {
            // About 100 U per kg of lean mass every 12 hours: 200 U per kg a day, shared
            // among the injections the doctor chose.
            const double required = double(out.leanMass) * 100;
            const double perInjection = required * 2 / n;
            const QString r = number(required, in.separator);
            t += QStringLiteral(
                     "Si suggerisce di utilizzare eparina a basso pm in dose terapeutica in ragione di "
                     "circa 100 U per Kg di massa magra, nel caso presente circa ") +
                 r + QStringLiteral(" ogni 12 ore.");
            if (n == 1)
                t += CRLF + QStringLiteral("Con una sola somministrazione al giorno: circa ") +
                     number(perInjection, in.separator) + QStringLiteral(" U una volta al dì.");
            // A package whose name states no units cannot be shown to be enough: the
            // doctor is warned and asked, as for the prophylactic doses.
            if (u <= 0 || perInjection / u > 1.1) {
                const QString warning =
                    QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere "
                                   "sufficiente principio attivo per una dose completa");
                warn(warning);
                if (!ask(warning + CRLF + QStringLiteral("Sono richieste un minimo di : ") +
                             number(perInjection, in.separator) + QStringLiteral(" U"),
                         QStringLiteral("Richiesta conferma")))
                    return {};
            }
            out.suggestedUnits = int(std::lround(perInjection));
        }
        break;
    }
    if (!out.therapeutic)
        out.suggestedUnits = kProphylacticDose;

    // A syringe well above the suggested dose is as wrong as one below it.
    if (u > kOversize * out.suggestedUnits) {
        const QString warning =
            QStringLiteral("ATTENZIONE: la confezione prescelta contiene più del 20% oltre la dose suggerita "
                           "(%1 U per iniezione)")
                .arg(out.suggestedUnits);
        warn(warning);
        if (!ask(warning + goOnAnyway, confirmTitle))
            return {};
    }
    // A strength given once a day at therapeutic dose, injected twice, doubles it.
    if (in.productRegimen == 1 && n >= 2) {
        const QString warning =
            QStringLiteral(
                "ATTENZIONE: la scheda tecnica del prodotto prescelto prevede a dose terapeutica una sola "
                "somministrazione al giorno: con %1 somministrazioni la dose giornaliera si moltiplica")
                .arg(n);
        warn(warning);
        if (!ask(warning + goOnAnyway, confirmTitle))
            return {};
    }
    if (n == 3)
        warn(QStringLiteral("ATTENZIONE: tre somministrazioni al giorno (ogni 8 ore) non sono uno schema "
                            "previsto per le eparine a basso peso molecolare: verificare la scheda tecnica "
                            "del prodotto"));

    // The kidneys clear these heparins: below 30 ml/min they accumulate.
    if (!clearance) {
        t += CRLF +
             QStringLiteral("Clearance della creatinina non indicata: verificare la funzione renale, da "
                            "cui dipende la dose dell'eparina a basso peso molecolare.");
    } else if (*clearance < kLowClearance) {
        const QString warning =
            QStringLiteral(
                "ATTENZIONE: clearance della creatinina %1 ml/min, inferiore a 30: l'eparina a basso "
                "peso molecolare si accumula. Enoxaparina a dose terapeutica: 100 U/kg una volta "
                "al giorno; nadroparina controindicata sotto 30 ml/min; valutare con lo "
                "specialista l'eparina non frazionata.")
                .arg(NumberFormat::generalDouble(*clearance, in.separator));
        warn(warning);
        if (!ask(warning + goOnAnyway, confirmTitle))
            return {};
    } else {
        t += CRLF + QStringLiteral("Clearance della creatinina: ") +
             NumberFormat::generalDouble(*clearance, in.separator) + QStringLiteral(" ml/min.");
    }

    // 7
    t += CRLF +
         QStringLiteral("Consultare la scheda tecnica del prodotto selezionato: le unità di misura non sono "
                        "sempre omogenee.");
    t += CRLF +
         QStringLiteral("Valutare con molta attenzione il calendario terapeutico prima della stampa e della "
                        "consegna al paziente: può essere necessario procedere");
    t += CRLF +
         QStringLiteral(" a una più dettagliata personalizzazione e ad ulteriori controlli dei parametri "
                        "emocoagulativi.");
    t += CRLF + QStringLiteral("Premere ESEGUI per preparare il referto");

    // 8
    out.text = t;
    out.done = true;
    return out;
}
