#include "ImportMdbCommand.h"

#include "FilePermissions.h"
#include "JetImport.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>

QString importMdbCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli import-mdb [--home CARTELLA] [--merge] ARC2003.mdb [SERVICE.mdb]\n\n"
        "Converte un archivio Jet (Access) esistente nell'archivio di Velk della cartella dei dati\n"
        "(arc2003.db, creato se manca): tabelle clienti, rilievi, eventi, colonne abbinate per nome.\n"
        "Con SERVICE.mdb importa anche i record di configurazione, le patologie e il modello.\n\n"
        "  --home CARTELLA  la cartella dei dati (predefinita: quella di Velk)\n"
        "  --merge          unisce ai pazienti già presenti, con le regole della sincronizzazione\n"
        "                   (senza, un archivio che ha già pazienti o rilievi non viene toccato)\n\n"
        "Stato d'uscita: 0 importato, 1 non importato (il motivo su standard error), 2 argomenti errati.\n");
}

int runImportMdbCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString home;
    bool merge = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--home") && i + 1 < args.size())
            home = args[++i];
        else if (a.startsWith(QLatin1String("--home=")))
            home = a.mid(7);
        else if (a == QLatin1String("--merge"))
            merge = true;
        else if (a.startsWith(QLatin1String("--"))) {
            err << "opzione sconosciuta: " << a << "\n";
            return 2;
        } else
            files << a;
    }
    if (files.isEmpty() || files.size() > 2) {
        err << importMdbCommandUsage();
        return 2;
    }
    const QString folder = Paths::dataFolder(home);
    FilePermissions::makePrivateFolder(folder);
    // Velk open on the same folder would go on with what it read at its start.
    QLockFile lock(folder + QStringLiteral("/velk.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        err << "Velk è aperto su " << folder << ": chiuderlo prima di importare\n";
        return 1;
    }
    const QString target = Paths::archiveFile(folder);
    const QString servicePath = Paths::serviceFile(folder);
    QString error;
    auto progress = [&err](const QString &table, qint64 done, qint64 total) {
        err << "\r" << table << ": " << done << " / " << total << Qt::flush;
        if (done >= total)
            err << "\n";
    };
    if (!merge && JetImport::rowsIn(target) > 0) {
        err << "l'archivio " << target << " contiene già pazienti o rilievi: nulla è stato importato.\n"
            << "Ripetere con --merge per unirli ai dati del file con le regole della sincronizzazione.\n";
        return 1;
    }
    std::optional<JetImport::Report> report = JetImport::importArchive(files[0], target, merge, progress, &error);
    if (!report) {
        err << "\nimportazione non eseguita: " << error << "\n";
        return 1;
    }
    // A data folder Velk has never opened gets its service database too, as at a first start.
    std::unique_ptr<ServiceDb> service = QFileInfo::exists(servicePath) ? ServiceDb::open(servicePath, &error)
                                                                         : ServiceDb::create(servicePath, &error);
    if (!service) {
        out << report->text() << "\n";
        err << "database di servizio non accessibile: " << error << "\n";
        return 1;
    }
    if (files.size() == 2 && !JetImport::importService(files[1], *service, *report, progress, &error)) {
        out << report->text() << "\n";
        err << "\nfile di servizio non importato: " << error << "\n";
        return 1;
    }
    out << report->text() << "\n";
    return 0;
}
