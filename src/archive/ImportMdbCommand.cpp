#include "ImportMdbCommand.h"

#include "CommandOptions.h"
#include "DiagnosticLog.h"
#include "FilePermissions.h"
#include "FolderLock.h"
#include "JetFileImport.h"
#include "JetImport.h"
#include "Paths.h"

#include <QFileInfo>
#include <QTextStream>

QString importMdbCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli import-mdb [--home CARTELLA] [--merge] ARC2003.mdb [SERVICE.mdb]\n\n"
        "Converte un archivio Jet (Access) esistente nell'archivio di Velk della cartella dei dati\n"
        "(arc2003.db, creato se manca): tabelle clienti, rilievi, eventi, colonne abbinate per nome.\n"
        "Con SERVICE.mdb importa anche i record di configurazione, le patologie e il modello.\n"
        "I file .mdb sono letti da un processo a parte con limiti di memoria e di tempo\n"
        "(VELK_JET_MEMORY_MB, predefinito 1024; VELK_JET_CPU_SECONDS, predefinito 300): un file\n"
        "danneggiato o troppo grande viene rifiutato senza importare nulla.\n\n"
        "  --home CARTELLA  la cartella dei dati (predefinita: quella di Velk)\n"
        "  --merge          unisce ai pazienti già presenti, con le regole della sincronizzazione\n"
        "                   (senza, un archivio che ha già pazienti o rilievi non viene toccato)\n\n"
        "Stato d'uscita: 0 importato, 1 non importato (il motivo su standard error), 2 argomenti errati.\n");
}

int runImportMdbCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<CommandOptions> options =
        readCommandOptions(args, {QStringLiteral("--home")}, {QStringLiteral("--merge")}, true, &error);
    if (!options) {
        err << "velk-cli import-mdb: " << error << "\n" << importMdbCommandUsage();
        return 2;
    }
    const QStringList files = options->positional;
    if (files.isEmpty() || files.size() > 2) {
        err << importMdbCommandUsage();
        return 2;
    }
    // Everything that can be checked is checked before the folder is touched.
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            err << "velk-cli import-mdb: file non trovato o non leggibile: " << file << "\n";
            return 1;
        }
    }
    if (options->values.contains(QStringLiteral("--home")) &&
        options->value(QStringLiteral("--home")).isEmpty()) {
        err << "velk-cli import-mdb: --home vuole il nome di una cartella\n";
        return 2;
    }
    const QString folder = Paths::dataFolder(options->value(QStringLiteral("--home")));
    // Velk open on the same folder would go on with what it read at its start.
    FolderLock lock(folder);
    const FolderLock::Outcome locked = lock.take(true);
    if (locked != FolderLock::Outcome::Taken) {
        err << "velk-cli import-mdb: " << FolderLock::message(locked, folder) << "\n";
        return 1;
    }
    FilePermissions::makePrivateFolder(folder);

    const DiagnosticLog log(Paths::logFile(folder), nullptr);
    JetFileImport import(
        {files[0], files.value(1), folder, options->flags.contains(QStringLiteral("--merge"))}, &log);
    import.setProgress([&err](const QString &table, qint64 done, qint64 total) {
        err << "\r" << table << ": " << done << " / " << total << Qt::flush;
    if (done >= total)
        err << "\n";
});
log.write(QStringLiteral(">[importa_mdb]importazione di ") + files.join(QStringLiteral(", ")) +
          QStringLiteral(" in ") + folder);
const std::optional<JetImport::Report> report = import.run(&error);
if (!report) {
    err << "\nimportazione non eseguita: " << error << "\n";
    if (error.contains(QLatin1String("contiene già pazienti")))
        err << "Ripetere con --merge per unirli ai dati del file con le regole della sincronizzazione.\n";
    log.write(QStringLiteral(">[importa_mdb]importazione non eseguita: ") + error);
    lock.abandon();
    return 1;
}
out << report->text() << "\n";
if (!report->serviceError.isEmpty()) {
    log.write(QStringLiteral(">[importa_mdb]file di servizio non importato: ") + report->serviceError);
    err << "file di servizio non importato: " << report->serviceError << "\n";
    return 1;
}
log.write(QStringLiteral(">[importa_mdb]importazione eseguita"));
return 0;
}
