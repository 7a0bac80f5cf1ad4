#include "ArchiveMaintenanceCommands.h"

#include "ArchiveBackup.h"
#include "ArchiveCompaction.h"
#include "ArchiveSync.h"
#include "CommandOptions.h"
#include "Database.h"
#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "FilePermissions.h"
#include "Paths.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// What every maintenance command reads first: the data folder and its archive.
struct Folder {
    QString path;
    QString archive;
    DiagnosticLog log;
};

int badLine(QTextStream &err, const QString &command, const QString &why, const QString &usage)
{
    err << "velk-cli " << command << ": " << why << "\n" << usage;
    err.flush();
    return 2;
}

// The message on standard error and in the log, exit status 1.
int failure(QTextStream &err, const Folder &folder, const QString &where, const QString &text)
{
    err << text << "\n";
    err.flush();
    // Standard error has it already: only the log's line here.
    folder.log.write(QStringLiteral(">[") + where + QStringLiteral("]") + FailureReport::oneLine(text));
    return 1;
}

// The command line, checked: the options a command knows, --home among them always.
std::optional<CommandOptions> commandLine(const QStringList &args, const QString &command,
                                          const QString &usage, const QStringList &valued, bool positional,
                                          QTextStream &err)
{
    QString why;
    std::optional<CommandOptions> options = readCommandOptions(args, valued, {}, positional, &why);
    if (options && !options->has(QStringLiteral("--home"))) {
        options.reset();
        why = QStringLiteral("manca --home CARTELLA");
    }
    if (!options)
        badLine(err, command, why, usage);
    return options;
}

std::optional<Folder> dataFolder(const CommandOptions &options, bool needArchive, QTextStream &err,
                                 const QString &command)
{
    Folder f;
    f.path = Paths::dataFolder(options.value(QStringLiteral("--home")));
    f.archive = Paths::archiveFile(f.path);
    if (!QFileInfo(f.path).isDir() || (needArchive && !QFileInfo(f.archive).isFile())) {
        err << "velk-cli " << command << ": archivio non trovato: " << f.archive << "\n";
        err.flush();
        return std::nullopt;
    }
    f.log = DiagnosticLog(Paths::logFile(f.path), nullptr);
    return f;
}

} // namespace

QString backupCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli backup --home CARTELLA [--to FILE] [--archive postgresql://utente@host:porta/db]\n\n"
        "Copia di backup controllata dell'archivio della cartella dei dati (o dell'archivio PostgreSQL\n"
        "indicato da --archive, con pg_dump), come \"backup archivio\" del menu \"Gestione archivio\".\n"
        "Senza --to la copia va nella cartella backup della cartella dei dati, con il nome\n"
        "arc2003-AAAA-MM-GG.db; un file con lo stesso nome è sostituito solo a copia riuscita.\n"
        "La copia ha i permessi dell'archivio copiato.\n\n"
        "Stato d'uscita: 0 copia eseguita, 1 copia non eseguita (il motivo su standard error),\n"
        "2 argomenti errati.\n");
}

int runBackupCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const auto options = commandLine(
        args, QStringLiteral("backup"), backupCommandUsage(),
        {QStringLiteral("--home"), QStringLiteral("--to"), QStringLiteral("--archive")}, false, err);
    if (!options)
        return 2;
    const QString location = options->value(QStringLiteral("--archive"));
    const std::optional<Folder> folder =
        dataFolder(*options, location.isEmpty(), err, QStringLiteral("backup"));
    if (!folder)
        return 1;
    const QString source = location.isEmpty() ? folder->archive : location;
    const bool postgres = Database::isPostgresUrl(source);
    QString target = options->value(QStringLiteral("--to"));
    if (target.isEmpty()) {
        const QString backups = ArchiveBackup::folder(folder->path);
        FilePermissions::makePrivateFolder(backups);
        target = QDir(backups).filePath(ArchiveBackup::defaultFileName(QDate::currentDate(), postgres));
    }
    const QString where = QStringLiteral("velk-cli:backup");
    folder->log.write(QStringLiteral(">[") + where + QStringLiteral("]backup archivio: ") +
                      Database::withoutPassword(source) + QStringLiteral(" -> ") + target);
    QString error;
    const bool ok = postgres ? ArchiveBackup::dumpPostgres(source, target, &error)
                             : ArchiveBackup::copySqlite(source, target, &error);
    if (!ok)
        return failure(err, *folder, where, QStringLiteral("backup non eseguito ") + error);
    const QString done = ArchiveBackup::doneMessage(target, QFileInfo(target).size());
    folder->log.write(QStringLiteral(">[") + where + QStringLiteral("]") + FailureReport::oneLine(done));
    out << done << "\n";
    out.flush();
    return 0;
}

QString compactCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli compact --home CARTELLA\n\n"
        "Compatta l'archivio della cartella dei dati (arc2003.db) al suo posto, come \"compatta\n"
        "database\" del menu \"Gestione archivio\", senza la domanda: eseguire prima un backup\n"
        "(velk-cli backup). Se Velk ha l'archivio aperto su questa o su un'altra postazione, la\n"
        "compattazione è rifiutata e l'archivio resta com'era.\n\n"
        "Stato d'uscita: 0 compattato, 1 non compattato (il motivo su standard error: archivio in\n"
        "uso, spazio su disco insufficiente, archivio danneggiato), 2 argomenti errati.\n");
}

int runCompactCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const auto options = commandLine(args, QStringLiteral("compact"), compactCommandUsage(),
                                     {QStringLiteral("--home")}, false, err);
    if (!options)
        return 2;
    const std::optional<Folder> folder = dataFolder(*options, true, err, QStringLiteral("compact"));
    if (!folder)
        return 1;
    const QString where = QStringLiteral("velk-cli:compact");
    folder->log.write(QStringLiteral(">[") + where + QStringLiteral("]compattazione di ") + folder->archive);
    const ArchiveCompaction::Outcome outcome = ArchiveCompaction::compact(folder->archive);
    const QString text = ArchiveCompaction::message(outcome);
    if (outcome.kind != ArchiveCompaction::Outcome::Kind::Done)
        return failure(err, *folder, where, text);
    folder->log.write(QStringLiteral(">[%1]compattazione eseguita: %2 bytes, prima %3")
                          .arg(where)
                          .arg(outcome.sizeAfter)
                          .arg(outcome.sizeBefore));
    out << text << "\n"
        << "dimensioni file: " << outcome.sizeAfter << " bytes (prima " << outcome.sizeBefore << ")\n";
    out.flush();
    return 0;
}

QString syncCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli sync --home CARTELLA ARCHIVIO.db\n\n"
        "Sincronizza l'archivio della cartella dei dati con un altro archivio di Velk, come\n"
        "\"sincronizza\" del menu \"Gestione archivio\": ciascuno riceve i pazienti e i rilievi\n"
        "che gli mancano, per un paziente presente in entrambi vale la scheda con l'ultimo\n"
        "controllo più recente, un rilievo cancellato in uno dei due è cancellato anche\n"
        "nell'altro. Stampa i conteggi e l'elenco delle schede sostituite con valori diversi.\n\n"
        "Stato d'uscita: 0 sincronizzati, 1 non sincronizzati (il motivo su standard error; i due\n"
        "archivi restano com'erano), 2 argomenti errati.\n");
}

int runSyncCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const auto options =
        commandLine(args, QStringLiteral("sync"), syncCommandUsage(), {QStringLiteral("--home")}, true, err);
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return badLine(err, QStringLiteral("sync"),
                       options->positional.isEmpty() ? QStringLiteral("manca l'archivio da sincronizzare")
                                                     : QStringLiteral("un solo archivio da sincronizzare"),
                       syncCommandUsage());
    const std::optional<Folder> folder = dataFolder(*options, true, err, QStringLiteral("sync"));
    if (!folder)
        return 1;
    const QString partner = options->positional.first();
    const QString where = QStringLiteral("velk-cli:sync");
    QString error;
    const std::optional<ArchiveSync::Counts> counts = ArchiveSync::run(folder->archive, partner, &error);
    if (!counts) {
        // The local file chosen as partner is refused with the window's own words.
        const QString text = error == ArchiveSync::sameFileMessage()
                                 ? error
                                 : QStringLiteral("sincronizzazione non eseguita: i due archivi sono rimasti "
                                                  "com'erano\n") +
                                       error;
        return failure(err, *folder, where, text);
    }
    const QString summary = ArchiveSync::summary(*counts);
    const QStringList replaced = ArchiveSync::replacedLines(*counts, QLatin1Char('.'));
    folder->log.write(QStringLiteral(">[") + where + QStringLiteral("]") + partner + QStringLiteral(": ") +
                      FailureReport::oneLine(summary));
    for (const QString &line : replaced)
        folder->log.write(QStringLiteral(">[") + where + QStringLiteral("]scheda sostituita: ") + line);
    out << ArchiveSync::outcomeText(*counts, QLatin1Char('.')) << "\n";
    out.flush();
    return 0;
}
