#include "JetFileImport.h"

#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "CrashPoint.h"
#include "DataFolderCreation.h"
#include "DiagnosticLog.h"
#include "JetCopy.h"
#include "LeftoverFiles.h"
#include "Paths.h"
#include "ServiceDb.h"

#include <QFile>
#include <QFileInfo>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The copies the reader wrote go when the import ends, however it ends.
struct Copies {
    QStringList paths;
    ~Copies()
    {
        for (const QString &p : paths) {
            QFile::remove(p);
            QFile::remove(p + QStringLiteral("-journal"));
        }
    }
};

bool hasTable(const JetSource &source, const QString &name)
{
    const QStringList tables = source.tables();
    return std::any_of(tables.begin(), tables.end(),
                       [&name](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

QStringList JetFileImport::archiveTables()
{
    return {QStringLiteral("clienti"), QStringLiteral("rilievi"), QStringLiteral("eventi")};
}

QStringList JetFileImport::serviceTables()
{
    return {QStringLiteral("messaggi"), QStringLiteral("patologie"), QStringLiteral("modello")};
}

std::optional<JetImport::Report> JetFileImport::run(QString *error, bool *stopped)
{
    if (stopped)
        *stopped = false;
    const QString folder = m_request.dataFolder;
    const QString target = Paths::archiveFile(folder);
    const QString servicePath = Paths::serviceFile(folder);

    // What an interrupted run left: its scratch files go, a folder creation cut short
    // between its two moves is completed.
    for (const QString &removed : LeftoverFiles::remove(folder))
        if (m_log)
            m_log->write(QStringLiteral(">[importa_mdb:avvio]rimosso il file temporaneo di un'operazione "
                                        "interrotta: ") +
                         removed);
    if (DataFolderCreation::resume(folder, error) == DataFolderCreation::Resumed::Failed)
        return std::nullopt;
    if (!m_request.merge && JetImport::rowsIn(target) > 0) {
        setError(error,
                 QStringLiteral("l'archivio %1 contiene già pazienti, rilievi o eventi: l'importazione li "
                                "unirebbe ai dati del file")
                     .arg(target));
        return std::nullopt;
    }

    // The files are read by the reader process, each into a copy beside the archive.
    JetReader reader(m_log);
    reader.setLimits(m_limits);
    reader.setProgress(m_progress);
    reader.setStopRequest(m_stop);
    Copies copies;
    auto readFile = [&](const QString &mdb, const QStringList &tables) -> std::unique_ptr<JetCopy> {
        const QString copy = ArchiveBackup::temporaryBeside(target);
        copies.paths << copy;
        const JetReader::Result read = reader.read(mdb, tables, copy);
        if (!read.ok()) {
            if (stopped)
                *stopped = read.outcome == JetReader::Outcome::Stopped;
            setError(error, read.error);
            return nullptr;
        }
        return JetCopy::open(copy, error);
    };
    std::unique_ptr<JetCopy> archiveSource = readFile(m_request.archiveFile, archiveTables());
    if (!archiveSource)
        return std::nullopt;
    if (!hasTable(*archiveSource, QStringLiteral("clienti"))) {
        setError(error, QStringLiteral("il file non contiene la tabella clienti: non è un archivio arc2003"));
        return std::nullopt;
    }
    std::unique_ptr<JetCopy> serviceSource;
    if (!m_request.serviceFile.isEmpty()) {
        serviceSource = readFile(m_request.serviceFile, serviceTables());
        if (!serviceSource)
            return std::nullopt;
    }
    if (m_stop && m_stop()) {
        if (stopped)
            *stopped = true;
        setError(error, QStringLiteral("importazione interrotta: l'archivio è rimasto com'era"));
        return std::nullopt;
    }
    CrashPoint::reached("importazione:file-letti");

    std::optional<JetImport::Report> report;
    bool serviceDone = false;
    if (!QFileInfo::exists(target)) {
        // A new folder (or one with only its service database): both databases made aside
        // and put in place together.
        JetImport::Report made;
        made.archiveFile = m_request.archiveFile;
        const bool created = DataFolderCreation::create(
            folder, error, [&](ServiceDb &service, ArchiveDb &archive, QString *why) {
                if (!JetImport::readArchive(*archiveSource, archive, made, m_progress, why))
                    return false;
                archive.refreshSearchKeys();
                CrashPoint::reached("importazione:archivio-pieno");
                if (serviceSource && service.path() != servicePath) {
                    made.serviceFile = m_request.serviceFile;
                    serviceDone = true;
                    return JetImport::readService(*serviceSource, service, made, m_progress, why);
                }
                return true;
            });
        if (!created)
            return std::nullopt;
        report = made;
    } else {
        report = JetImport::importArchive(*archiveSource, m_request.archiveFile, target, m_request.merge,
                                          m_progress, error);
        if (!report)
            return std::nullopt;
    }
    if (!serviceSource && !QFileInfo::exists(servicePath)) {
        // An archive put in the folder by hand: the folder gets its service database, as
        // at a first start.
        QString why;
        if (!ServiceDb::create(servicePath, &why))
            report->serviceError = why;
    }
    if (serviceSource && !serviceDone) {
        QString why;
        std::unique_ptr<ServiceDb> service = QFileInfo::exists(servicePath)
                                                 ? ServiceDb::open(servicePath, &why)
                                                 : ServiceDb::create(servicePath, &why);
        report->serviceFile = m_request.serviceFile;
        if (!service || !JetImport::readService(*serviceSource, *service, *report, m_progress, &why))
            report->serviceError =
                why.isEmpty() ? QStringLiteral("database di servizio non accessibile") : why;
    }
    return report;
}
