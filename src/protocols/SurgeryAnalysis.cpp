#include "SurgeryAnalysis.h"

#include "NumberFormat.h"
#include "Prompter.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

AnalysisOutcome refuse(Prompter &prompter, const QString &text, AnalysisField focus)
{
    prompter.inform(text, QStringLiteral("Attenzione"), PromptIcon::Warning);
    AnalysisOutcome out;
    out.focus = focus;
    return out;
}

// The confirmation of a package too weak for the suggested dose; true to go on.
bool goOn(Prompter &prompter, const QString &text, const QString &title)
{
    return prompter.ask({text, title, PromptButtons::OkCancel, PromptIcon::Warning}) == PromptAnswer::Ok;
}

} // namespace

float massa_magra(bool male, float weightKg, float heightM)
{
    const double w = weightKg;
    const double h = double(heightM) * 100;
    return float(male ? 1.10 * w - 128 * w * w / (h * h) : 1.07 * w - 148 * w * w / (h * h));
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

    // 3
    AnalysisOutcome out;
    out.leanMass = massa_magra(in.male, float(*weight), float(*height));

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
    t += QStringLiteral(" Kg") + CRLF + QStringLiteral("con rischio trombotico definito ");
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

    // 6
    const QString prophylacticQuestion =
        QStringLiteral(
            "ATTENZIONE: la confezione prescelta non sembra contenere sufficiente principio attivo per "
            "una dose profilattica adeguata (almeno 3500 U)") +
        CRLF + QStringLiteral("premere OK per procedere comunque");
    switch (in.risk) {
    case ThromboticRisk::Low:
        t += QStringLiteral("Si suggerisce di utilizzare eparina a basso pm nelle usuali dosi profilattiche "
                            "(3700 - 5000 U/die)  una volta al dì.");
        if (u < 3500) {
            t += CRLF + QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere sufficiente "
                                       "principio attivo per una dose profilattica completa (almeno 3500 U)");
            if (!goOn(prompter, prophylacticQuestion, QStringLiteral("richiesta conferma")))
                return {};
        }
        out.dosesADay = 1;
        break;
    case ThromboticRisk::Moderate:
        t += QStringLiteral("Si suggerisce di utilizzare eparina a basso pm in  dose profilattica "
                            "(3700 - 5000 U/die) una volta al dì.");
        if (u < 3500 && !goOn(prompter, prophylacticQuestion, QStringLiteral("richiesta conferma")))
            return {};
        out.dosesADay = 1;
        break;
    default:
        if (in.ageYears >= 75) {
            t += QStringLiteral(
                "In considerazione dell'età avanzata, può essere opportuno utilizzare eparina a "
                "basso pm alla  usuale dose profilattica  con intervallo di 12 ore.");
        } else {
            const float required = out.leanMass * 100;
            const QString r = NumberFormat::pattern(required, QStringLiteral("#####"), in.separator);
            t += QStringLiteral(
                     "Si suggerisce di utilizzare eparina a basso pm in dose terapeutica in ragione di "
                     "circa 100 U per Kg di massa magra, nel caso presente circa ") +
                 r + QStringLiteral(" ogni 12 ore.");
            // A package whose name states no units cannot be shown to be enough: the
            // doctor is warned and asked, as for the prophylactic doses.
            if (u <= 0 || required / float(u) > 1.1f) {
                const QString warning =
                    QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere "
                                   "sufficiente principio attivo per una dose completa");
                t += CRLF + warning;
                if (!goOn(prompter,
                          warning + CRLF + QStringLiteral("Sono richieste un minimo di : ") + r +
                              QStringLiteral(" U"),
                          QStringLiteral("Richiesta conferma")))
                    return {};
            }
        }
        out.dosesADay = 2;
        break;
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
