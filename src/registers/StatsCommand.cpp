#include "StatsCommand.h"

#include "ArchiveDb.h"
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
    for (int i = 0; i < args.size(); ++i) {
        QString word = args[i];
        QString value;
        if (const int eq = word.indexOf(QLatin1Char('=')); word.startsWith(QLatin1String("--")) && eq > 0) {
            value = word.mid(eq + 1);
            word = word.left(eq);
        } else if (word != QLatin1String("--csv")) {
            if (i + 1 >= args.size())
                return bad(QStringLiteral("manca il valore di %1").arg(word));
            value = args[++i];
        }
        auto date = [&](QDate &d) {
            d = QDate::fromString(value, Qt::ISODate);
            return d.isValid();
        };
        if (word == QLatin1String("--csv"))
            csv = true;
        else if (word == QLatin1String("--home"))
            home = value;
        else if (word == QLatin1String("--archive"))
            archiveLocation = value;
        else if (word == QLatin1String("--from")) {
            if (!date(from))
                return bad(QStringLiteral("--from deve essere una data AAAA-MM-GG"));
        } else if (word == QLatin1String("--to")) {
            if (!date(to))
                return bad(QStringLiteral("--to deve essere una data AAAA-MM-GG"));
        } else if (word == QLatin1String("--today")) {
            if (!date(today))
                return bad(QStringLiteral("--today deve essere una data AAAA-MM-GG"));
        } else
            return bad(QStringLiteral("opzione sconosciuta: %1").arg(args[i]));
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
    QString error;
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::open(archiveLocation, &error);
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
