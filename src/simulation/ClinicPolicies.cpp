#include "ClinicPolicies.h"

#include "LimitPolicy.h"
#include "SimpleRulePolicy.h"
#include "VelkPolicy.h"

#include <QStringList>

QList<ClinicPolicy> clinicPolicies(std::shared_ptr<const ServiceSnapshot> model,
                                   std::shared_ptr<const ServiceSnapshot> compare, bool withReferences)
{
    QList<ClinicPolicy> list;
    list << ClinicPolicy{QStringLiteral("model"), QStringLiteral("modello"),
                         [model] { return std::make_unique<VelkPolicy>(model); }};
    if (compare)
        list << ClinicPolicy{QStringLiteral("compare"), QStringLiteral("confronto"),
                             [compare] { return std::make_unique<VelkPolicy>(compare); }};
    if (withReferences) {
        list << ClinicPolicy{QStringLiteral("simple_rule"), QStringLiteral("regola semplice"),
                             [] { return std::make_unique<SimpleRulePolicy>(); }};
        list << ClinicPolicy{QStringLiteral("limit"), QStringLiteral("limite"),
                             [] { return std::make_unique<LimitPolicy>(); }};
    }
    return list;
}

QString clinicReport(const QList<PolicyFigures> &figures)
{
    auto num = [](double v, int decimals = 1) -> QString {
        return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    struct Row {
        QString name;
        std::function<QString(const PolicyFigures &)> value;
    };
    const QList<Row> rows = {
        {QStringLiteral("TTR 2-3 (Rosendaal, INR misurati) %"), [&](const PolicyFigures &f) -> QString { return num(f.ttr); }},
        {QStringLiteral("TTR per quartile di pazienti %"),
         [&](const PolicyFigures &f) -> QString {
             QStringList q;
             for (double v : f.ttrQuartiles)
                 q << num(v, 0);
             return q.join(QLatin1Char('/'));
         }},
        {QStringLiteral("tempo con INR > 4,5 %"), [&](const PolicyFigures &f) -> QString { return num(f.timeAbove45, 2); }},
        {QStringLiteral("tempo con INR < 1,5 %"), [&](const PolicyFigures &f) -> QString { return num(f.timeBelow15, 2); }},
        {QStringLiteral("TTR dell'INR giornaliero del modello %"), [&](const PolicyFigures &f) -> QString { return num(f.trueTtr); }},
        {QStringLiteral("controlli per paziente-anno"),
         [&](const PolicyFigures &f) -> QString { return num(f.controlsPerPatientYear); }},
        {QStringLiteral("giorni alla prima settimana stabile (mediana)"),
         [&](const PolicyFigures &f) -> QString { return f.daysToStable ? num(*f.daysToStable, 0) : QStringLiteral("-"); }},
        {QStringLiteral("pazienti mai stabili %"), [&](const PolicyFigures &f) -> QString { return num(f.neverStable); }},
        {QStringLiteral("dose settimanale finale mg (10°/50°/90° centile)"),
         [&](const PolicyFigures &f) -> QString {
             return num(f.weeklyDose[0]) + QLatin1Char('/') + num(f.weeklyDose[2]) + QLatin1Char('/') +
                    num(f.weeklyDose[4]);
         }},
        {QStringLiteral("controlli senza proposta del modello"),
         [&](const PolicyFigures &f) -> QString { return QString::number(f.uncalculated); }},
    };
    int nameWidth = 0;
    for (const Row &r : rows)
        nameWidth = std::max(nameWidth, int(r.name.size()));
    const int width = 18;
    QString out = QString(nameWidth, QLatin1Char(' '));
    for (const PolicyFigures &f : figures)
        out += f.label.rightJustified(width);
    out += QLatin1Char('\n');
    for (const Row &r : rows) {
        out += r.name.leftJustified(nameWidth);
        for (const PolicyFigures &f : figures)
            out += r.value(f).rightJustified(width);
        out += QLatin1Char('\n');
    }
    return out;
}
