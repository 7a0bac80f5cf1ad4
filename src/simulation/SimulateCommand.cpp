#include "SimulateCommand.h"

#include "ClinicPolicies.h"
#include "CommandOptions.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

struct Limits {
    const char *option;
    double low, high;
    const char *meaning;
};

} // namespace

QString simulateCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli simulate [--service PERCORSO] [--compare PERCORSO] [--patients N] [--days D]\n"
        "                       [--seed S] [--missed-doses P] [--inr-cv C] [--threads T] [--json]\n\n"
        "Ambulatorio virtuale: N pazienti virtuali in warfarin (modello PK/PD di Hamberg et al. 2007),\n"
        "seguiti per D giorni con il modello della banca dati di servizio (--service; senza, quella\n"
        "di fabbrica), con una seconda banca dati (--compare), con una regola semplice pubblicata e\n"
        "con la dose di mantenimento vera nota dal primo giorno (il limite). Stessi pazienti e stessi\n"
        "eventi per tutti.\n\n"
        "  --patients N      pazienti (predefinito 1000)\n"
        "  --days D          giorni (predefinito 365)\n"
        "  --seed S          seme: lo stesso seme dà gli stessi risultati (predefinito 1)\n"
        "  --missed-doses P  quota di dosi dimenticate, tra 0 e 1 (predefinito 0.05 = 5%)\n"
        "  --inr-cv C        coefficiente di variazione della misura dell'INR (predefinito 0.05)\n"
        "  --threads T       thread di calcolo (predefinito: tutti i core)\n"
        "  --json            i risultati come un oggetto JSON\n");
}

int runSimulateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<CommandOptions> options = readCommandOptions(
        args,
        {QStringLiteral("--service"), QStringLiteral("--compare"), QStringLiteral("--patients"),
         QStringLiteral("--days"), QStringLiteral("--seed"), QStringLiteral("--missed-doses"),
         QStringLiteral("--inr-cv"), QStringLiteral("--threads")},
        {QStringLiteral("--json")}, false, &error);
    auto refuse = [&](const QString &why) {
        err << "velk-cli simulate: " << why << "\n" << simulateCommandUsage();
        err.flush();
        return 2;
    };
    if (!options)
        return refuse(error);

    ClinicSettings settings;
    const Limits limits[] = {
        {"--patients", 1, 1000000, "un numero intero di pazienti da 1 a 1000000"},
        {"--days", 7, 3650, "un numero intero di giorni da 7 a 3650"},
        {"--seed", 0, 9.0e15, "un numero intero non negativo"},
        {"--missed-doses", 0, 1, "una quota tra 0 e 1 (0.05 = 5% di dosi dimenticate)"},
        {"--inr-cv", 0, 0.5, "un coefficiente di variazione tra 0 e 0.5 (0.05 = 5%)"},
        {"--threads", 1, 256, "un numero intero di thread da 1 a 256"},
    };
    for (const Limits &l : limits) {
        const QString name = QString::fromLatin1(l.option);
        if (!options->values.contains(name))
            continue;
        bool ok = false;
        const double v = options->value(name).toDouble(&ok);
        const bool whole = name != QLatin1String("--missed-doses") && name != QLatin1String("--inr-cv");
        if (!ok || v < l.low || v > l.high || (whole && v != std::floor(v)))
            return refuse(QStringLiteral("%1 deve essere %2 (ricevuto \"%3\")")
                              .arg(name, QString::fromUtf8(l.meaning), options->value(name)));
        if (name == QLatin1String("--patients"))
            settings.patients = int(v);
        else if (name == QLatin1String("--days"))
            settings.days = int(v);
        else if (name == QLatin1String("--seed"))
            settings.seed = std::uint64_t(v);
        else if (name == QLatin1String("--missed-doses"))
            settings.missedDoseRate = v;
        else if (name == QLatin1String("--inr-cv"))
            settings.inrCv = v;
        else
            settings.threads = int(v);
    }

    const std::shared_ptr<const ServiceSnapshot> model =
        ServiceSnapshot::read(options->value(QStringLiteral("--service")), &error);
    if (!model) {
        err << "velk-cli simulate: banca dati di servizio non leggibile: " << error << "\n";
        err.flush();
        return 1;
    }
    std::shared_ptr<const ServiceSnapshot> compare;
    if (options->values.contains(QStringLiteral("--compare"))) {
        compare = ServiceSnapshot::read(options->value(QStringLiteral("--compare")), &error);
        if (!compare) {
            err << "velk-cli simulate: banca dati di confronto non leggibile: " << error << "\n";
            err.flush();
            return 1;
        }
    }

    const VirtualClinic clinic(settings, clinicPolicies(model, compare));
    QElapsedTimer timer;
    timer.start();
    int shown = -1;
    const std::optional<QList<PolicyFigures>> figures = clinic.run([&](int done, int total) {
        const int percent = total > 0 ? 100 * done / total : 100;
        if (percent == shown)
            return;
        shown = percent;
        err << "\rpazienti virtuali: " << done << " di " << total << " (" << percent << "%)";
        err.flush();
    });
    err << "\n";
    err.flush();
    if (!figures)
        return 1;

    if (options->flags.contains(QStringLiteral("--json"))) {
        QJsonObject policies;
        for (const PolicyFigures &f : *figures)
            policies[f.key] = f.toJson();
        QJsonObject root;
        root[QStringLiteral("patients")] = settings.patients;
        root[QStringLiteral("days")] = settings.days;
        root[QStringLiteral("seed")] = QString::number(settings.seed);
        root[QStringLiteral("missed_doses")] = settings.missedDoseRate;
        root[QStringLiteral("inr_cv")] = settings.inrCv;
        root[QStringLiteral("target")] = QStringLiteral("INR 2,5 (2-3), warfarin");
        root[QStringLiteral("seconds")] = double(timer.elapsed()) / 1000.0;
        root[QStringLiteral("policies")] = policies;
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
    } else {
        out << "ambulatorio virtuale: " << settings.patients << " pazienti in warfarin, " << settings.days
            << " giorni, seme " << settings.seed << ", dosi dimenticate "
            << QString::number(100 * settings.missedDoseRate, 'g', 3) << "%\n\n"
            << clinicReport(*figures);
    }
    out.flush();
    return 0;
}
