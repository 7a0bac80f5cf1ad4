#include "StatsCommand.h"

#include "ArchiveDb.h"
#include "CommandOptions.h"
#include "Paths.h"
#include "TherapyStatistics.h"

#include <QDate>
#include <QFileInfo>

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString statsCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli stats --home CARTELLA [--from AAAA-MM-GG] [--to AAAA-MM-GG] [--csv]\n"
        "                    [--today AAAA-MM-GG] [--archive postgresql://utente@host:porta/db]\n"
        "Stampa la griglia delle statistiche della terapia (\"statistiche\" del menu Info): la riga\n"
        "delle intestazioni, poi una riga per ogni paziente attivo, per cognome e nome, con il numero\n"
        "progressivo \"N\" per primo. Le colonne sono separate da TAB, o da virgole con --csv; i\n"
        "numeri hanno il punto decimale. Il periodo va da --from (1 gennaio dell'anno di oggi) a\n"
        "--to (oggi); --today fissa il giorno su cui si calcolano età e periodo.\n");
}

int runStatsCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString home;
    QString archiveLocation;
    QDate from;
    QDate to;
    QDate today = QDate::currentDate();
    bool csv = false;
    auto bad = [&err](const QString &why) {
        err << "velk-cli stats: " << why << "\n" << statsCommandUsage();
        err.flush();
        return 2;
    };
    QString error;
    const std::optional<CommandOptions> read =
        readCommandOptions(args,
                           {QStringLiteral("--home"), QStringLiteral("--archive"), QStringLiteral("--from"),
                            QStringLiteral("--to"), QStringLiteral("--today")},
                           {QStringLiteral("--csv")}, false, &error);
    if (!read)
        return bad(error);
    csv = read->flags.contains(QStringLiteral("--csv"));
    home = read->value(QStringLiteral("--home"));
    archiveLocation = read->value(QStringLiteral("--archive"));
    for (const auto &[option, date] :
         {std::pair<const char *, QDate *>{"--from", &from}, {"--to", &to}, {"--today", &today}}) {
        const QString name = QString::fromLatin1(option);
        if (!read->values.contains(name))
            continue;
        *date = QDate::fromString(read->value(name), Qt::ISODate);
        if (!date->isValid())
            return bad(name + QStringLiteral(" deve essere una data AAAA-MM-GG"));
    }
    if (home.isEmpty() && archiveLocation.isEmpty())
        return bad(QStringLiteral("manca --home CARTELLA"));
    if (!from.isValid())
        from = QDate(today.year(), 1, 1);
    if (!to.isValid())
        to = today;
    if (from > to)
        return bad(QStringLiteral("l'inizio del periodo viene dopo la fine"));
    if (archiveLocation.isEmpty()) {
        archiveLocation = Paths::archiveFile(Paths::dataFolder(home));
        if (!QFileInfo::exists(archiveLocation)) {
            err << "velk-cli stats: archivio non trovato: " << archiveLocation << "\n";
            return 1;
        }
    }
    // Only read: an empty server database stays without tables.
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::openForReading(archiveLocation, &error);
    if (!archive) {
        err << "velk-cli stats: " << error << "\n";
        return 1;
    }
    const std::optional<QList<StatisticsRow>> rows =
        TherapyStatistics::compute(archive->database(), from, to, today, {}, &error);
    if (!rows) {
        err << "velk-cli stats: lettura dell'archivio non riuscita: " << error << "\n";
        return 1;
    }
    auto line = [&](const QStringList &cells) {
        if (csv) {
            QStringList fields;
            for (const QString &c : cells)
                fields << csvField(c);
            out << fields.join(QLatin1Char(',')) << "\n";
        } else
            out << cells.join(QLatin1Char('\t')) << "\n";
    };
    line(TherapyStatistics::headings());
    for (qsizetype i = 0; i < rows->size(); ++i)
        line(TherapyStatistics::cells(rows->at(i), int(i + 1), QLatin1Char('.')));
    out.flush();
    return 0;
}
