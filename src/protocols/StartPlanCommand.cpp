#include "StartPlanCommand.h"

#include "CommandOptions.h"
#include "ProtocolCommandSupport.h"
#include "TherapyInitiation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kCommand = QStringLiteral("start-plan");

} // namespace

QString startPlanCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli start-plan --service FILE --today AAAA-MM-GG --scheme ordinario|rapido\n"
        "                         --drug warfarin|acenocoumarol --age N [--json]\n");
}

int runStartPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    static const QStringList valued = {QStringLiteral("--service"), QStringLiteral("--today"),
                                       QStringLiteral("--scheme"), QStringLiteral("--drug"),
                                       QStringLiteral("--age")};
    QString error;
    const std::optional<CommandOptions> read =
        readCommandOptions(args, valued, {QStringLiteral("--json")}, false, &error);
    if (!read)
        return ProtocolCommand::fail(err, kCommand, error, startPlanCommandUsage(), 2);
    const QHash<QString, QString> &v = read->values;
    if (const std::optional<QString> absent = ProtocolCommand::missing(v, valued))
        return ProtocolCommand::fail(err, kCommand, *absent, startPlanCommandUsage(), 2);

    InitiationInputs in;
    in.today = CommandText::strictDate(v.value(QStringLiteral("--today")));
    if (!in.today.isValid())
        return ProtocolCommand::fail(err, kCommand, QStringLiteral("--today deve essere una data AAAA-MM-GG"),
                                     startPlanCommandUsage(), 2);
    const QString scheme = v.value(QStringLiteral("--scheme"));
    if (scheme != QLatin1String("ordinario") && scheme != QLatin1String("rapido"))
        return ProtocolCommand::fail(err, kCommand, QStringLiteral("--scheme deve essere ordinario o rapido"),
                                     startPlanCommandUsage(), 2);
    in.scheme = scheme == QLatin1String("rapido") ? InitiationScheme::Rapid : InitiationScheme::Standard;
    const QString drug = v.value(QStringLiteral("--drug"));
    if (drug != QLatin1String("warfarin") && drug != QLatin1String("acenocoumarol"))
        return ProtocolCommand::fail(err, kCommand,
                                     QStringLiteral("--drug deve essere warfarin o acenocoumarol"),
                                     startPlanCommandUsage(), 2);
    in.drug = drug == QLatin1String("acenocoumarol") ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    in.ageText = v.value(QStringLiteral("--age"));
    // The main window's age box holds 1 to 120 years; a missing or non-positive age
    // is the scheme's own refusal.
    const double age = in.ageText.toDouble();
    if (age > 120)
        return ProtocolCommand::fail(err, kCommand,
                                     QStringLiteral("--age deve essere un numero di anni tra 1 e 120"),
                                     startPlanCommandUsage(), 2);

    ProtocolCommandContext context;
    if (!context.open(v.value(QStringLiteral("--service")), &error))
        return ProtocolCommand::fail(err, kCommand, error, {}, 1);
    in.heading = context.config.messages[0].text;
    in.doctorName = context.doctorName;
    in.layout = context.config.layout;
    const ProtocolPage page(context.layout,
                            context.pageInputs(in.drug == DrugKind::Acenocoumarol, {}, in.today));
    const std::optional<InitiationDocument> doc = TherapyInitiation::compose(in, page);
    if (!doc)
        return ProtocolCommand::fail(err, kCommand, TherapyInitiation::ageRefusal(), {}, 2);

    if (read->flags.contains(QStringLiteral("--json"))) {
        QJsonObject o;
        o[QStringLiteral("control")] = CommandText::jsonDate(doc->nextControl);
        o[QStringLiteral("interval")] = doc->interval;
        o[QStringLiteral("weekly_dose")] = CommandText::jsonNumber(doc->weeklyDose);
        QJsonArray days;
        for (const InitiationDay &d : doc->schedule)
            days.append(
                QJsonObject{{QStringLiteral("date"), CommandText::jsonDate(d.date)},
                            {QStringLiteral("text"), d.text},
                            {QStringLiteral("tablets"), d.tablets ? CommandText::jsonNumber(*d.tablets)
                                                                  : QJsonValue(QJsonValue::Null)}});
        o[QStringLiteral("days")] = days;
        o[QStringLiteral("document")] = CommandText::readable(doc->text);
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        out << CommandText::readable(doc->text) << "\n";
    }
    out.flush();
    return 0;
}
