#include "ArchiveMaintenanceCommands.h"
#include "CalcCommand.h"
#include "CommandOptions.h"
#include "CoverageCommand.h"
#include "GenerateCommand.h"
#include "HelpDocuments.h"
#include "ImportMdbCommand.h"
#include "MillewinDemoCommand.h"
#include "Paths.h"
#include "ResetPasswordCommand.h"
#include "RestoreCommand.h"
#include "SimulateCommand.h"
#include "StartPlanCommand.h"
#include "StatsCommand.h"
#include "SurgeryPlanCommand.h"
#include "TablesCommand.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>
#include <QTextStream>

namespace {

QString usage()
{
    return QStringLiteral(
        "uso: velk-cli <comando> [opzioni]\n\n"
        "comandi:\n"
        "  backup     copia di backup controllata dell'archivio (velk-cli backup --help)\n"
        "  calc       calcolo libero della nuova dose settimanale (velk-cli calc --help)\n"
        "  compact    compatta l'archivio al suo posto (velk-cli compact --help)\n"
        "  coverage   copertura terapeutica e TTR di rilievi da file (velk-cli coverage --help)\n"
        "  generate   archivio sintetico per prove e misure (velk-cli generate --help)\n"
        "  import-mdb importa un archivio Jet (.mdb) esistente (velk-cli import-mdb --help)\n"
        "  millewin-demo  crea il database Millewin di prova in PostgreSQL (velk-cli millewin-demo --help)\n"
        "  reset-password  per l'amministratore: azzera la password di un utente (velk-cli reset-password --help)\n"
        "  restore    rimette una copia di backup al posto dell'archivio (velk-cli restore --help)\n"
        "  simulate   ambulatorio virtuale: il modello di dose su pazienti virtuali (velk-cli simulate --help)\n"
        "  start-plan schema di avvio della terapia (velk-cli start-plan --help)\n"
        "  stats      statistiche della terapia dei pazienti attivi (velk-cli stats --help)\n"
        "  surgery-plan  sospensione protetta per un intervento (velk-cli surgery-plan --help)\n"
        "  sync       sincronizza l'archivio con un altro archivio di Velk (velk-cli sync --help)\n"
        "  tables     tabelle di distribuzione: stato e aggiornamento (velk-cli tables --help)\n"
        "  check-install verifica che immagini, suoni e documenti di aiuto siano al loro posto\n\n"
        "opzioni:\n"
        "  --help     questo aiuto\n"
        "  --version  la versione di velk-cli\n");
}

QString checkInstallUsage()
{
    return QStringLiteral(
        "uso: velk-cli check-install\n\n"
        "Mostra la cartella delle risorse del programma (share/velk accanto alla cartella\n"
        "del programma, o VELK_RESOURCES) e verifica che contenga le immagini, gli script,\n"
        "i suoni e ogni documento di aiuto. Esce con 1 se manca qualcosa.\n");
}

int runCheckInstall(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    if (!readCommandOptions(args, {}, {}, false, &error)) {
        err << "velk-cli check-install: " << error << "\n" << checkInstallUsage();
        return 2;
    }
    const QString folder = Paths::resourceFolder();
    out << "risorse: " << folder << "\n";
    QStringList missing;
    for (const char *sub : {"images/0.gif", "graphics/jsgraphics.js", "sounds/cue0.wav"})
        if (!QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isFile())
            missing << QString::fromLatin1(sub);
    for (const QString &document : HelpDocuments::all())
        if (!QFileInfo(folder + QStringLiteral("/help/") + document).isFile())
            missing << QStringLiteral("help/") + document;
    for (const QString &m : missing)
        err << "manca: " << m << "\n";
    if (missing.isEmpty())
        out << "installazione completa\n";
    return missing.isEmpty() ? 0 : 1;
}

} // namespace

// velk-cli: the program's work without windows, for scripts and checks.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velk-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELK_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << usage();
        return 2;
    }
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        out << usage();
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        out << "velk-cli " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    const struct {
        const char *name;
        QString (*usage)();
        int (*run)(const QStringList &, QTextStream &, QTextStream &);
    } commands[] = {{"backup", backupCommandUsage, runBackupCommand},
                    {"calc", calcCommandUsage, runCalcCommand},
                    {"compact", compactCommandUsage, runCompactCommand},
                    {"coverage", coverageCommandUsage, runCoverageCommand},
                    {"generate", generateCommandUsage, runGenerateCommand},
                    {"import-mdb", importMdbCommandUsage, runImportMdbCommand},
                    {"millewin-demo", millewinDemoCommandUsage, runMillewinDemoCommand},
                    {"reset-password", resetPasswordCommandUsage, runResetPasswordCommand},
                    {"restore", restoreCommandUsage, runRestoreCommand},
                    {"simulate", simulateCommandUsage, runSimulateCommand},
                    {"start-plan", startPlanCommandUsage, runStartPlanCommand},
                    {"stats", statsCommandUsage, runStatsCommand},
                    {"surgery-plan", surgeryPlanCommandUsage, runSurgeryPlanCommand},
                    {"sync", syncCommandUsage, runSyncCommand},
                    {"tables", tablesCommandUsage, runTablesCommand},
                    {"check-install", checkInstallUsage, runCheckInstall}};
    for (const auto &c : commands) {
        if (command != QLatin1String(c.name))
            continue;
        const QStringList rest = args.mid(1);
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            out << c.usage();
            return 0;
        }
        return c.run(rest, out, err);
    }
    err << "comando sconosciuto: " << command << "\n" << usage();
    return 2;
}
