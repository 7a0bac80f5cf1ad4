#include "CoverageCommand.h"

#include "CommandOptions.h"

#include "Coverage.h"
#include "NumberFormat.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace {

struct Figures {
    std::optional<qint64> totalDays;
    std::optional<double> atOrAboveMin;
    std::optional<double> coverage;
    std::optional<double> aboveMax;
    std::optional<double> overRange;
    std::optional<double> ttr;
};

// The program keeps these percentages in single precision: their seven digits, not the
// binary tail a double would show.
double singleFigure(float value)
{
    return QString::number(value, 'g', 7).toDouble();
}

Figures compute(const QList<CoverageReading> &entered, float min, float max)
{
    // The latest reading is the latest by date, then by entry: latest entered first, then
    // a stable sort by date keeps the later entry of a day ahead.
    QList<CoverageReading> latest(entered.crbegin(), entered.crend());
    std::stable_sort(latest.begin(), latest.end(),
                     [](const CoverageReading &a, const CoverageReading &b) { return a.date > b.date; });
    Figures f;
    if (!latest.isEmpty())
        f.totalDays = latest.last().date.daysTo(latest.first().date);
    if (const std::optional<Coverage> c = check_copertura(latest, min, max)) {
        f.atOrAboveMin = c->daysAtOrAboveMin;
        f.coverage = singleFigure(c->coverage);
        f.aboveMax = c->daysAboveMax;
        f.overRange = singleFigure(c->overRange);
    }
    const TimeInRange t = timeInRange(latest, min, max);
    if (t.days > 0)
        f.ttr = t.percent;
    return f;
}

} // namespace

QString coverageCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli coverage --min m --max M FILE [--json]\n"
        "Legge un rilievo per riga, \"AAAA-MM-GG;INR\" nell'ordine di immissione (FILE \"-\": lo\n"
        "standard input; righe vuote e righe che iniziano con # sono ignorate), e stampa la\n"
        "copertura terapeutica come la mostra Velk (giorni totali, giorni con INR >= min,\n"
        "copertura %, giorni con INR > max, % oltre il range) e il tempo nel range di Rosendaal.\n"
        "Con --json un solo oggetto con total_days, days_at_or_above_min, coverage,\n"
        "days_above_max, over_range_share e ttr_rosendaal (null dove il valore non si calcola).\n");
}

int runCoverageCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    std::optional<double> min;
    std::optional<double> max;
    QString file;
    bool json = false;
    auto bad = [&err](const QString &why) {
        err << "velk-cli coverage: " << why << "\n" << coverageCommandUsage();
        err.flush();
        return 2;
    };
    QString error;
    const std::optional<CommandOptions> read = readCommandOptions(
        args, {QStringLiteral("--min"), QStringLiteral("--max")}, {QStringLiteral("--json")}, true, &error);
    if (!read)
        return bad(error);
    json = read->flags.contains(QStringLiteral("--json"));
    if (read->positional.size() > 1)
        return bad(QStringLiteral("un solo file di rilievi"));
    file = read->positional.value(0);
    for (auto it = read->values.cbegin(); it != read->values.cend(); ++it) {
        const std::optional<double> v = NumberFormat::parse(it.value());
        if (!v || *v <= 0 || *v > 20)
            return bad(QStringLiteral("%1 deve essere un INR tra 0 e 20").arg(it.key()));
        (it.key() == QLatin1String("--min") ? min : max) = v;
    }
    if (!min || !max)
        return bad(QStringLiteral("servono --min e --max"));
    if (*min > *max)
        return bad(QStringLiteral("--min è maggiore di --max"));
    if (file.isEmpty())
        return bad(QStringLiteral("manca il file dei rilievi"));

    QFile in;
    const bool opened = file == QLatin1String("-") ? in.open(stdin, QIODevice::ReadOnly)
                                                   : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened) {
        err << "velk-cli coverage: impossibile leggere " << file << ": " << in.errorString() << "\n";
        return 1;
    }
    QList<CoverageReading> readings;
    int number = 0;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        const QDate date = parts.size() == 2 ? QDate::fromString(parts[0].trimmed(), Qt::ISODate) : QDate();
        const std::optional<double> inr = parts.size() == 2 ? NumberFormat::parse(parts[1]) : std::nullopt;
        if (!date.isValid() || !inr || *inr < 0) {
            err << "velk-cli coverage: riga " << number << " non valida (serve AAAA-MM-GG;INR): " << line
                << "\n";
            return 2;
        }
        readings.append({date, float(*inr)});
    }
    const Figures f = compute(readings, float(*min), float(*max));
    if (json) {
        auto value = [](const auto &v) { return v ? QJsonValue(double(*v)) : QJsonValue(QJsonValue::Null); };
        QJsonObject o;
        o.insert(QStringLiteral("total_days"), value(f.totalDays));
        o.insert(QStringLiteral("days_at_or_above_min"), value(f.atOrAboveMin));
        o.insert(QStringLiteral("coverage"), value(f.coverage));
        o.insert(QStringLiteral("days_above_max"), value(f.aboveMax));
        o.insert(QStringLiteral("over_range_share"), value(f.overRange));
        o.insert(QStringLiteral("ttr_rosendaal"), value(f.ttr));
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    } else {
        auto text = [](const auto &v, const QString &pattern) {
            return v ? NumberFormat::pattern(double(*v), pattern, QLatin1Char('.')) : QStringLiteral("n.d.");
        };
        const QString whole = QStringLiteral("0");
        const QString share = QStringLiteral("0.0#");
        out << "giorni totali: " << text(f.totalDays, whole) << "\n"
            << "giorni con INR >= min: " << text(f.atOrAboveMin, whole) << "\n"
            << "copertura: " << text(f.coverage, share) << " %\n"
            << "giorni con INR > max: " << text(f.aboveMax, whole) << "\n"
            << "oltre il range: " << text(f.overRange, share) << " %\n"
            << "TTR Rosendaal: " << text(f.ttr, share) << " %\n";
    }
    out.flush();
    return 0;
}
