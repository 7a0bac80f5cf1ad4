#include "RestoreCommand.h"

#include "ArchiveRestore.h"
#include "CommandOptions.h"
#include "DiagnosticLog.h"
#include "FolderLock.h"
#include "LeftoverFiles.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

QString restoreCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli restore --home CARTELLA COPIA.db\n\n"
        "Rimette una copia di backup al posto dell'archivio della cartella dei dati (arc2003.db).\n"
        "La copia viene controllata (archivio di Velk, controllo di integrità) prima di toccare\n"
        "qualcosa; l'archivio sostituito resta nella cartella come\n"
        "arc2003-prima-del-ripristino-AAAA-MM-GG-HHMMSS.db, con gli eventuali file di una\n"
        "scrittura interrotta che gli erano accanto (-journal, -wal), che così non vengono\n"
        "applicati alla copia. Velk deve essere chiuso.\n\n"
        "Stato d'uscita: 0 ripristinato, 1 non ripristinato (il motivo su standard error),\n"
        "2 argomenti errati.\n");
}

int runRestoreCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<CommandOptions> options =
        readCommandOptions(args, {QStringLiteral("--home")}, {}, true, &error);
    if (!options || options->positional.size() != 1 || options->value(QStringLiteral("--home")).isEmpty()) {
        err << "velk-cli restore: "
            << (error.isEmpty() ? QStringLiteral("servono --home CARTELLA e la copia") : error) << "\n"
            << restoreCommandUsage();
        return 2;
    }
    const QString backup = options->positional.first();
    if (!QFileInfo(backup).isFile()) {
        err << "velk-cli restore: file non trovato: " << backup << "\n";
        return 1;
    }
    const QString folder = Paths::dataFolder(options->value(QStringLiteral("--home")));
    FolderLock lock(folder);
    const FolderLock::Outcome locked = lock.take(true);
    if (locked != FolderLock::Outcome::Taken) {
        err << "velk-cli restore: " << FolderLock::message(locked, folder) << "\n";
        return 1;
    }
    const DiagnosticLog log(Paths::logFile(folder), nullptr);
    LeftoverFiles::remove(folder);
    const std::optional<ArchiveRestore::Outcome> done =
        ArchiveRestore::restore(backup, Paths::archiveFile(folder), QDateTime::currentDateTime(), &error);
    if (!done) {
        err << "velk-cli restore: ripristino non eseguito, l'archivio è rimasto com'era: " << error << "\n";
        if (lock.madeFolder())
            lock.abandon();
        else
            log.write(QStringLiteral(">[velk-cli:restore]ripristino non eseguito: ") + error);
        return 1;
    }
    log.write(
        QStringLiteral(">[velk-cli:restore]archivio ripristinato dalla copia ") + backup +
        (done->keptAs.isEmpty() ? QString() : QStringLiteral("; l'archivio sostituito è ") + done->keptAs));
    // A folder with no service database (a new computer) gets one, as at a first start.
    const QString service = Paths::serviceFile(folder);
    if (!QFileInfo::exists(service) && !ServiceDb::create(service, &error)) {
        err << "velk-cli restore: database di servizio non creato: " << error << "\n";
        return 1;
    }
    out << done->text() << "\n";
    return 0;
}
