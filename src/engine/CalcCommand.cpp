#include "CalcCommand.h"

#include "CommandOptions.h"

#include "CalcDialogs.h"
#include "CalcState.h"
#include "CommandLinePrompter.h"
#include "Clock.h"
#include "DistributionTables.h"
#include "DoseEngine.h"
#include "DoseModel.h"
#include "EngineConfig.h"
#include "NumberFormat.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "UserStore.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <limits>
#include <memory>

namespace {

using CommandText::jsonDate;
using CommandText::jsonNumber;
using CommandText::readable;
using CommandText::strictDate;

struct Options {
    QString drug;
    QString dose, last, prev, target = QStringLiteral("2.5"), age, name, sex, service;
    std::optional<float> min, max;
    float storedDose = 0;
    std::optional<int> extraDays;
    BleedingRisk bleeding = BleedingRisk::Low;
    QDate today;
    bool noQuarters = false, fourMgOnly = false, lastReadingFlag = false, alwaysAvailable = false;
    bool minimiseReentry = false, allowQuarters = false, json = false;
};

std::optional<float> number(const QString &text)
{
    const std::optional<double> v = NumberFormat::parse(text);
    return v ? std::optional<float>(float(*v)) : std::nullopt;
}

// The INR values the calculation accepts (the input check's own bounds).
constexpr float kMaxInr = 20;

// Checks a number given on the command line: nothing when it is fine, else the message.
std::optional<QString> refuseNumber(const QHash<QString, QString> &values, const QString &option, float low,
                                    bool lowIncluded, float high, const QString &meaning)
{
    if (!values.contains(option))
        return std::nullopt;
    const std::optional<float> v = number(values.value(option));
    if (v && (lowIncluded ? *v >= low : *v > low) && *v <= high)
        return std::nullopt;
    return QStringLiteral("%1 deve essere %2 (ricevuto \"%3\")").arg(option, meaning, values.value(option));
}

// Reads the command line into `o`; the reason in `error` when it cannot.
bool parse(const QStringList &args, Options &o, QString &error)
{
    static const QStringList valued = {
        QStringLiteral("--drug"),     QStringLiteral("--dose"),       QStringLiteral("--last"),
        QStringLiteral("--prev"),     QStringLiteral("--target"),     QStringLiteral("--min"),
        QStringLiteral("--max"),      QStringLiteral("--age"),        QStringLiteral("--stored-dose"),
        QStringLiteral("--bleeding"), QStringLiteral("--extra-days"), QStringLiteral("--today"),
        QStringLiteral("--name"),     QStringLiteral("--sex"),        QStringLiteral("--service")};
    static const QHash<QString, bool Options::*> flags = {
        {QStringLiteral("--no-quarters"), &Options::noQuarters},
        {QStringLiteral("--four-mg-only"), &Options::fourMgOnly},
        {QStringLiteral("--last-reading-flag"), &Options::lastReadingFlag},
        {QStringLiteral("--always-available"), &Options::alwaysAvailable},
        {QStringLiteral("--minimise-reentry"), &Options::minimiseReentry},
        {QStringLiteral("--allow-quarters"), &Options::allowQuarters},
        {QStringLiteral("--json"), &Options::json}};

    const std::optional<CommandOptions> read = readCommandOptions(args, valued, flags.keys(), false, &error);
    if (!read)
        return false;
    for (const QString &flag : read->flags)
        o.*flags.value(flag) = true;
    const QHash<QString, QString> &values = read->values;

    // Numbers that are not numbers, or out of what a calculation can take, are refused
    // here: the calculation would read them as 0, or ask a question the command answers
    // with "go on" and use them as they are. The dose, the last INR and the target only
    // need to be numbers: the calculation's own check refuses them out of range.
    constexpr float any = std::numeric_limits<float>::max();
    const struct {
        const char *option;
        float low;
        bool lowIncluded;
        float high;
        const char *meaning;
    } numbers[] = {
        {"--dose", -any, true, any, "un numero: la dose settimanale in mg"},
        {"--last", -any, true, any, "un numero: l'ultimo INR"},
        {"--target", -any, true, any, "un numero: l'INR da raggiungere"},
        {"--prev", 0, true, kMaxInr, "un numero: l'INR precedente, fino a 20 (0: sconosciuto)"},
        {"--min", 0, false, kMaxInr, "un numero: il limite inferiore dell'INR, più di 0 e fino a 20"},
        {"--max", 0, false, kMaxInr, "un numero: il limite superiore dell'INR, più di 0 e fino a 20"},
        {"--age", 1, true, 120, "un numero di anni tra 1 e 120 (senza --age si usa 50)"},
        {"--stored-dose", 0, true, 140, "un numero: la dose settimanale in mg, da 0 a 140"},
    };
    for (const auto &n : numbers)
        if (const std::optional<QString> refusal =
                refuseNumber(values, QString::fromLatin1(n.option), n.low, n.lowIncluded, n.high,
                             QString::fromUtf8(n.meaning))) {
            error = *refusal;
            return false;
        }

    o.drug = values.value(QStringLiteral("--drug"));
    if (o.drug != QLatin1String("warfarin") && o.drug != QLatin1String("acenocoumarol")) {
        error = QStringLiteral("--drug deve essere warfarin o acenocoumarol");
        return false;
    }
    o.dose = values.value(QStringLiteral("--dose"));
    o.last = values.value(QStringLiteral("--last"));
    o.prev = values.value(QStringLiteral("--prev"));
    o.age = values.value(QStringLiteral("--age"));
    o.name = values.value(QStringLiteral("--name"));
    o.service = values.value(QStringLiteral("--service"));
    if (values.contains(QStringLiteral("--target")))
        o.target = values.value(QStringLiteral("--target"));

    const bool hasMin = values.contains(QStringLiteral("--min"));
    const bool hasMax = values.contains(QStringLiteral("--max"));
    if (hasMin != hasMax) {
        error = QStringLiteral("--min e --max vanno indicati insieme");
        return false;
    }
    if (hasMin) {
        o.min = number(values.value(QStringLiteral("--min")));
        o.max = number(values.value(QStringLiteral("--max")));
        if (!o.min || !o.max || *o.min >= *o.max) {
            error = QStringLiteral("--min deve essere minore di --max");
            return false;
        }
    }
    if (values.contains(QStringLiteral("--stored-dose"))) {
        const std::optional<float> v = number(values.value(QStringLiteral("--stored-dose")));
        if (!v || *v < 0) {
            error = QStringLiteral("--stored-dose deve essere un numero");
            return false;
        }
        o.storedDose = *v;
    }
    if (values.contains(QStringLiteral("--bleeding"))) {
        const QString b = values.value(QStringLiteral("--bleeding"));
        if (b != QLatin1String("1") && b != QLatin1String("2") && b != QLatin1String("3")) {
            error = QStringLiteral("--bleeding deve essere 1, 2 o 3");
            return false;
        }
        o.bleeding = BleedingRisk(b.toInt());
    }
    if (values.contains(QStringLiteral("--extra-days"))) {
        bool ok = false;
        const int n = values.value(QStringLiteral("--extra-days")).toInt(&ok);
        if (!ok || n < 0 || n > 4) {
            error = QStringLiteral("--extra-days deve essere tra 0 e 4");
            return false;
        }
        o.extraDays = n;
    }
    if (values.contains(QStringLiteral("--today"))) {
        o.today = strictDate(values.value(QStringLiteral("--today")));
        if (!o.today.isValid()) {
            error = QStringLiteral("--today deve essere una data AAAA-MM-GG");
            return false;
        }
    }
    if (values.contains(QStringLiteral("--sex"))) {
        o.sex = values.value(QStringLiteral("--sex")).toUpper();
        if (o.sex != QLatin1String("M") && o.sex != QLatin1String("F")) {
            error = QStringLiteral("--sex deve essere M o F");
            return false;
        }
    }
    return true;
}

QJsonObject toJson(const CalcState &s, const CalcReport &report, const QList<PromptMessage> &messages)
{
    QJsonObject o;
    o[QStringLiteral("variation")] = jsonNumber(s.variation);
    o[QStringLiteral("new_dose")] = jsonNumber(s.new_dose);
    o[QStringLiteral("current_dose")] = jsonNumber(s.current_dose);
    o[QStringLiteral("previous_inr")] = jsonNumber(s.previous_inr);
    o[QStringLiteral("last_inr")] = jsonNumber(s.last_inr);
    o[QStringLiteral("target_inr")] = jsonNumber(s.target_inr);
    o[QStringLiteral("range_min")] = jsonNumber(s.range_min);
    o[QStringLiteral("range_max")] = jsonNumber(s.range_max);
    o[QStringLiteral("min_variation")] = jsonNumber(s.min_variation);
    o[QStringLiteral("in_range")] = s.in_range;
    o[QStringLiteral("favourable_trend")] = s.favourable_trend;
    o[QStringLiteral("stability")] = s.stability;
    o[QStringLiteral("stability_text")] = s.stability_text;
    o[QStringLiteral("unchanged")] = s.unchanged;
    o[QStringLiteral("vitk_alert")] = s.vitk_alert;
    o[QStringLiteral("very_high_inr")] = s.very_high_inr;
    o[QStringLiteral("suspension_days")] = s.suspension_days;
    o[QStringLiteral("vitk_code")] = s.vitk_code;
    o[QStringLiteral("table_selector")] = s.table_selector;
    o[QStringLiteral("interval_days")] = s.interval_days;
    o[QStringLiteral("extra_days")] = s.extra_days;
    o[QStringLiteral("calendar_days")] = s.calendar_days;
    o[QStringLiteral("start_date")] = jsonDate(s.start_date);
    o[QStringLiteral("next_control")] = jsonDate(s.next_control);
    o[QStringLiteral("explanation")] = s.explanation;
    QJsonArray schedule;
    for (const ScheduleLine &line : report.schedule)
        schedule.append(QJsonObject{{QStringLiteral("date"), jsonDate(line.date)},
                                    {QStringLiteral("code"), line.code},
                                    {QStringLiteral("text"), line.text}});
    o[QStringLiteral("schedule")] = schedule;
    o[QStringLiteral("report_text")] = report.text();
    QJsonArray shown;
    for (const PromptMessage &m : messages)
        shown.append(m.text);
    o[QStringLiteral("messages")] = shown;
    return o;
}

} // namespace

QString calcCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli calc --drug warfarin|acenocoumarol --dose D --last L [--prev P] [--target T]\n"
        "                   [--min m --max M] [--age A] [--no-quarters] [--four-mg-only]\n"
        "                   [--stored-dose S] [--last-reading-flag] [--always-available]\n"
        "                   [--minimise-reentry] [--bleeding 1|2|3] [--allow-quarters]\n"
        "                   [--extra-days N] [--today AAAA-MM-GG] [--name TESTO] [--sex M|F]\n"
        "                   [--service PERCORSO] [--json]\n");
}

int runCalcCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    QString error;
    if (!parse(args, o, error)) {
        err << "velk-cli calc: " << error << "\n" << calcCommandUsage();
        err.flush();
        return 2;
    }

    std::unique_ptr<ServiceDb> service = o.service.isEmpty()
                                             ? ServiceDb::create(QStringLiteral(":memory:"), &error)
                                             : ServiceDb::open(o.service, &error);
    if (!service) {
        err << "velk-cli calc: " << error << "\n";
        err.flush();
        return 1;
    }
    DoseModel model;
    if (!model.carica_modello(service->db(), &error)) {
        err << "velk-cli calc: " << error << "\n";
        err.flush();
        return 1;
    }
    // The report is signed by the first user the service database names.
    EngineConfig config = EngineConfig::fromServiceDb(*service, UserStore(*service).firstName());
    if (o.extraDays)
        config.extraDays = *o.extraDays;

    std::unique_ptr<Clock> clock =
        o.today.isValid() ? std::unique_ptr<Clock>(new FixedClock(o.today)) : std::make_unique<Clock>();
    CalcState state;
    state.reset(clock->today(), config.minimiseReentry || o.minimiseReentry, config.extraDays);
    state.drug = o.drug == QLatin1String("acenocoumarol") ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    state.stored_dose = o.storedDose;

    CalcInputs in;
    in.dose = o.dose;
    in.previous_inr = o.prev;
    in.last_inr = o.last;
    in.age = o.age;
    in.target = o.target;
    in.name = o.name;
    in.no_quarters = o.noQuarters;
    in.patient.sex = o.sex;
    in.patient.four_mg_only = o.fourMgOnly && state.drug == DrugKind::Acenocoumarol;
    in.patient.always_available = o.alwaysAvailable;
    in.patient.last_reading_flag = o.lastReadingFlag;
    if (o.min) {
        // a loaded patient with his own range
        in.patient.loaded = true;
        state.range_min = *o.min;
        state.range_max = *o.max;
    }

    CommandLinePrompter prompter(o.allowQuarters);
    SqlDistributionTables tables(service->db());
    AcceptingDialogs windows(o.bleeding);
    DoseEngine engine(state, model, config, EngineServices{&prompter, &tables, clock.get(), nullptr, nullptr},
                      windows.all());
    const BrainOutcome outcome = engine.brain(in);

    auto informs = [&prompter] {
        QStringList texts;
        for (const PromptMessage &m : prompter.messages())
            if (m.buttons == PromptButtons::Ok)
                texts << m.text;
        return texts;
    };
    for (const QString &text : informs())
        err << text << "\n";
    err.flush();
    if (!outcome.check.valid)
        return 2;
    if (!outcome.report_ready)
        return 1;

    if (o.json) {
        out << QJsonDocument(toJson(state, engine.report(), prompter.messages()))
                   .toJson(QJsonDocument::Indented);
    } else {
        out << readable(state.explanation) << "\n\n";
        if (!outcome.status_line.isEmpty())
            out << outcome.status_line << "\n\n";
        out << readable(engine.report().text()) << "\n";
    }
    out.flush();
    return 0;
}
