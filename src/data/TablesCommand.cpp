#include "TablesCommand.h"

#include "Clock.h"
#include "CommandOptions.h"
#include "DiagnosticLog.h"
#include "DistributionTableUpdate.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QDateTime>
#include <QFileInfo>

QString tablesCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli tables --service FILE [--update]\n"
        "Dice se le tabelle di distribuzione del database di servizio FILE sono quelle di\n"
        "fabbrica attuali, quelle di una versione precedente (mai modificate dallo studio) o\n"
        "tabelle dello studio. Con --update mette le tabelle di fabbrica attuali al posto di\n"
        "quelle di una versione precedente, dopo una copia di backup del database (cartella\n"
        "backup accanto al file), in una sola transazione; tabelle modificate dallo studio\n"
        "non vengono mai sostituite.\n");
}

int runTablesCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<CommandOptions> options =
        readCommandOptions(args, {QStringLiteral("--service")}, {QStringLiteral("--update")}, false, &error);
    if (options && !options->has(QStringLiteral("--service")))
        error = QStringLiteral("manca --service");
    if (!options || !error.isEmpty()) {
        err << "velk-cli tables: " << error << "\n" << tablesCommandUsage();
        err.flush();
        return 2;
    }
    const QString path = options->value(QStringLiteral("--service"));
    Clock clock;
    // The log of the data folder that holds this service database.
    const DiagnosticLog log(Paths::logFile(QFileInfo(path).absolutePath()), &clock);
    auto failed = [&](const QString &text) {
        err << "velk-cli tables: " << text << "\n";
        err.flush();
        log.write(QStringLiteral(">[velk-cli:tables]") + text);
        return 1;
    };

    std::unique_ptr<ServiceDb> service = ServiceDb::open(path, &error);
    if (!service)
        return failed(error);
    const DistributionTableUpdate::State state = DistributionTableUpdate::state(service->database(), &error);
    if (!error.isEmpty())
        return failed(error);
    if (state == DistributionTableUpdate::State::Current) {
        out << "tabelle di distribuzione di fabbrica aggiornate: nulla da fare\n";
        return 0;
    }
    if (state == DistributionTableUpdate::State::Edited) {
        const QString text = QStringLiteral("tabelle di distribuzione modificate dallo studio: non vengono sostituite");
        if (!options->has(QStringLiteral("--update"))) {
            out << text << "\n";
            return 0;
        }
        return failed(text);
    }
    if (!options->has(QStringLiteral("--update"))) {
        out << "tabelle di distribuzione di una versione precedente: aggiornabili con --update\n";
        return 0;
    }
    const QString backup = DistributionTableUpdate::backupPath(path, clock.now());
    if (!DistributionTableUpdate::update(*service, backup, &error))
        return failed(QStringLiteral("aggiornamento delle tabelle di distribuzione non eseguito: ") + error);
    log.write(QStringLiteral(">[velk-cli:tables]tabelle di distribuzione aggiornate; copia di backup: ") + backup);
    out << "tabelle di distribuzione aggiornate\ncopia di backup: " << backup << "\n";
    return 0;
}
