#include "SurgeryPlanCommand.h"

#include "Clock.h"
#include "CommandOptions.h"
#include "DistributionTables.h"
#include "HeparinCatalogue.h"
#include "NumberFormat.h"
#include "Prompter.h"
#include "ProtocolCommandSupport.h"
#include "SurgeryAnalysis.h"
#include "SurgeryEntry.h"
#include "SurgeryProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kCommand = QStringLiteral("surgery-plan");

// Answers every question of the window with "go on" and keeps what was said: the
// questions become the plan's warnings, the messages the reason of a refusal.
class AnsweringPrompter : public Prompter {
public:
    PromptAnswer ask(const PromptMessage &message) override
    {
        m_messages << message;
        switch (message.buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            return PromptAnswer::Ok;
        default:
            return PromptAnswer::Yes;
        }
    }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QDate> chooseDate(const QDate &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFile(const QString &, const QString &, bool, const QString &) override
    {
        return std::nullopt;
    }

    /// The plain messages shown (refusals, failures).
    QStringList informs() const
    {
        QStringList texts;
        for (const PromptMessage &m : m_messages)
            if (m.buttons == PromptButtons::Ok)
                texts << m.text;
        return texts;
    }

private:
    QList<PromptMessage> m_messages;
};

struct Options {
    QString service, product, sex, clearance, weight, height;
    QDate today, surgery;
    ThromboticRisk risk = ThromboticRisk::None;
    DrugKind drug = DrugKind::Warfarin;
    QString age, prev;
    float storedDose = 0, target = 2.5f;
    int dosesADay = 0;
    bool highBleedingRisk = false, json = false;
};

// Reads the command line; the reason in `error` when it cannot. The checks of the
// window's entry and of its ESEGUI come here, with their own messages.
bool parse(const QStringList &args, Options &o, QString &error)
{
    static const QStringList valued = {
        QStringLiteral("--service"), QStringLiteral("--today"),       QStringLiteral("--surgery"),
        QStringLiteral("--product"), QStringLiteral("--risk"),        QStringLiteral("--weight"),
        QStringLiteral("--height"),  QStringLiteral("--sex"),         QStringLiteral("--age"),
        QStringLiteral("--drug"),    QStringLiteral("--stored-dose"), QStringLiteral("--prev"),
        QStringLiteral("--target"),  QStringLiteral("--doses-a-day"), QStringLiteral("--clearance")};
    static const QStringList flags = {QStringLiteral("--high-bleeding-risk"), QStringLiteral("--json")};
    const std::optional<CommandOptions> read = readCommandOptions(args, valued, flags, false, &error);
    if (!read)
        return false;
    const QHash<QString, QString> &v = read->values;
    QStringList required = valued;
    required.removeAll(QStringLiteral("--doses-a-day"));
    required.removeAll(QStringLiteral("--clearance"));
    if (const std::optional<QString> absent = ProtocolCommand::missing(v, required)) {
        error = *absent;
        return false;
    }
    o.highBleedingRisk = read->flags.contains(QStringLiteral("--high-bleeding-risk"));
    o.json = read->flags.contains(QStringLiteral("--json"));
    o.service = v.value(QStringLiteral("--service"));
    o.product = v.value(QStringLiteral("--product")).trimmed();
    o.weight = v.value(QStringLiteral("--weight"));
    o.height = v.value(QStringLiteral("--height"));
    o.clearance = v.value(QStringLiteral("--clearance"));
    o.age = v.value(QStringLiteral("--age"));
    o.prev = v.value(QStringLiteral("--prev"));

    o.today = CommandText::strictDate(v.value(QStringLiteral("--today")));
    o.surgery = CommandText::strictDate(v.value(QStringLiteral("--surgery")));
    if (!o.today.isValid() || !o.surgery.isValid()) {
        error = QStringLiteral("--today e --surgery devono essere date AAAA-MM-GG");
        return false;
    }
    if (o.product.isEmpty()) {
        error = QStringLiteral("nessun farmaco indicato!");
        return false;
    }
    const QString risk = v.value(QStringLiteral("--risk"));
    if (risk == QLatin1String("lieve"))
        o.risk = ThromboticRisk::Low;
    else if (risk == QLatin1String("moderato"))
        o.risk = ThromboticRisk::Moderate;
    else if (risk == QLatin1String("elevato"))
        o.risk = ThromboticRisk::High;
    else {
        error = QStringLiteral("--risk deve essere lieve, moderato o elevato");
        return false;
    }
    o.sex = v.value(QStringLiteral("--sex")).toUpper();
    if (o.sex != QLatin1String("M") && o.sex != QLatin1String("F")) {
        error = QStringLiteral("--sex deve essere M o F");
        return false;
    }
    const QString drug = v.value(QStringLiteral("--drug"));
    if (drug != QLatin1String("warfarin") && drug != QLatin1String("acenocoumarol")) {
        error = QStringLiteral("--drug deve essere warfarin o acenocoumarol");
        return false;
    }
    o.drug = drug == QLatin1String("acenocoumarol") ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    const std::optional<double> stored = NumberFormat::parse(v.value(QStringLiteral("--stored-dose")));
    if (!stored || *stored < 0 || *stored > 140) {
        error = QStringLiteral("--stored-dose deve essere un numero: la dose settimanale in mg, da 0 a 140");
        return false;
    }
    o.storedDose = float(*stored);
    // The restart is a dose calculation: its target is held to the calculation's range.
    const std::optional<double> target = NumberFormat::parse(v.value(QStringLiteral("--target")));
    if (!target || *target < 1.5 || *target > 4.5) {
        error = QStringLiteral("target INR  (%1 )  fuori dal range previsto")
                    .arg(v.value(QStringLiteral("--target")));
        return false;
    }
    o.target = float(*target);
    if (v.contains(QStringLiteral("--doses-a-day"))) {
        const QString n = v.value(QStringLiteral("--doses-a-day"));
        if (n != QLatin1String("1") && n != QLatin1String("2") && n != QLatin1String("3")) {
            error = QStringLiteral("--doses-a-day deve essere 1, 2 o 3");
            return false;
        }
        o.dosesADay = n.toInt();
    }
    // The window lists the 60 days after today, and refuses fewer than 6.
    if (o.surgery < SurgeryPlan::earliestSurgery(o.today)) {
        error = QStringLiteral("Termini temporali indicati non sufficienti: salvo emergenze, bisogna "
                               "disporre di almeno 6 giorni!");
        return false;
    }
    if (o.surgery > o.today.addDays(60)) {
        error = QStringLiteral("il giorno dell'intervento va scelto entro 60 giorni da oggi");
        return false;
    }
    return true;
}

// The product of that name in the practice's table, or one known by its name alone.
HeparinProduct findProduct(HeparinCatalogue &catalogue, const QString &name)
{
    for (const HeparinProduct &p : catalogue.from(name)) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
        break;
    }
    HeparinProduct p;
    p.name = name;
    p.shortDescription = name;
    return p;
}

QJsonObject toJson(const AnalysisOutcome &analysis, const HeparinProduct &product, const SurgeryPlan &plan,
                   const QString &document)
{
    QJsonObject o;
    o[QStringLiteral("lean_mass")] = CommandText::jsonNumber(analysis.leanMass);
    o[QStringLiteral("bmi")] = CommandText::jsonNumber(analysis.bmi);
    o[QStringLiteral("lean_mass_formula")] =
        analysis.janmahasatian ? QStringLiteral("Janmahasatian") : QStringLiteral("James");
    o[QStringLiteral("suggested_units")] = analysis.suggestedUnits;
    o[QStringLiteral("units")] = product.units();
    o[QStringLiteral("doses_a_day")] = analysis.dosesADay;
    o[QStringLiteral("warnings")] = QJsonArray::fromStringList(analysis.warnings);
    o[QStringLiteral("control_test")] = CommandText::jsonDate(plan.controlDay);
    QJsonArray days;
    for (const SurgeryDay &d : plan.days) {
        QJsonObject day{{QStringLiteral("date"), CommandText::jsonDate(d.date)},
                        {QStringLiteral("lines"), QJsonArray::fromStringList(d.lines)},
                        {QStringLiteral("injections"), d.injections}};
        if (d.firstHourAfterSurgery)
            day[QStringLiteral("first_hour_after_surgery")] = *d.firstHourAfterSurgery;
        days.append(day);
    }
    o[QStringLiteral("days")] = days;
    o[QStringLiteral("analysis")] = CommandText::readable(analysis.text);
    o[QStringLiteral("document")] = CommandText::readable(document);
    return o;
}

} // namespace

QString surgeryPlanCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli surgery-plan --service FILE --today AAAA-MM-GG --surgery AAAA-MM-GG --product NOME\n"
        "                           --risk lieve|moderato|elevato --weight KG --height M --sex M|F\n"
        "                           --age N --drug warfarin|acenocoumarol --stored-dose D --prev INR\n"
        "                           --target T [--doses-a-day 1|2|3] [--clearance ML]\n"
        "                           [--high-bleeding-risk] [--json]\n");
}

int runSurgeryPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    QString error;
    if (!parse(args, o, error))
        return ProtocolCommand::fail(err, kCommand, error, surgeryPlanCommandUsage(), 2);

    // The entry of the window: a credible reference INR and age.
    const SurgeryEntry entry = SurgeryEntry::check(true, o.prev, o.age);
    if (!entry.ok)
        return ProtocolCommand::fail(err, kCommand, entry.refusal, {}, 2);

    ProtocolCommandContext context;
    if (!context.open(o.service, &error))
        return ProtocolCommand::fail(err, kCommand, error, {}, 1);
    HeparinCatalogue catalogue(context.service->db());
    const HeparinProduct product = findProduct(catalogue, o.product);

    // ANALISI
    AnsweringPrompter prompter;
    AnalysisInputs in;
    in.risk = o.risk;
    in.weightText = o.weight;
    in.heightText = o.height;
    in.male = o.sex == QLatin1String("M");
    in.ageYears = int(entry.age);
    in.productChosen = true;
    in.units = product.units();
    in.productRegimen = product.therapeuticRegimen;
    in.dosesADay = o.dosesADay;
    in.clearanceText = o.clearance;
    in.separator = QLatin1Char(',');
    const AnalysisOutcome analysis = analizza(in, prompter);
    if (!analysis.done)
        return ProtocolCommand::fail(err, kCommand, prompter.informs().join(QLatin1Char('\n')), {}, 2);

    // ESEGUI
    SurgeryPlanInputs plan;
    plan.today = o.today;
    plan.surgery = o.surgery;
    plan.product = product.chosenText();
    plan.drug = o.drug;
    plan.risk = o.risk;
    plan.highBleedingRisk = o.highBleedingRisk;
    plan.dosesADay = analysis.dosesADay;
    plan.schedule = surgerySchedule(analysis.dosesADay);
    plan.separatorLength = context.config.layout.separatorLength;
    RestartInputs restart;
    restart.drug = o.drug;
    restart.storedDose = o.storedDose;
    restart.previousInr = entry.previousInr;
    restart.targetInr = o.target;
    restart.age = entry.age;
    const FixedClock clock(o.today);
    SqlDistributionTables tables(context.service->db());
    const ProtocolPage page(context.layout,
                            context.pageInputs(o.drug == DrugKind::Acenocoumarol, o.sex, o.today));
    const std::optional<SurgeryPlan> made =
        pianifica_intervento(plan, restart, {context.model, context.config, tables, prompter, &clock}, page);
    if (!made)
        return ProtocolCommand::fail(err, kCommand, prompter.informs().join(QLatin1Char('\n')), {}, 1);

    const QString document = SurgeryPlan::document(context.config.messages[0].text, o.sex, QString(), *made,
                                                   o.today, context.doctorName);
    if (o.json) {
        out << QJsonDocument(toJson(analysis, product, *made, document)).toJson(QJsonDocument::Indented);
    } else {
        out << CommandText::readable(analysis.text) << "\n\n" << CommandText::readable(document) << "\n";
    }
    out.flush();
    return 0;
}
