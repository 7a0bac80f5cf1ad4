#include "DataFolderCreation.h"

#include "ArchiveDb.h"
#include "CrashPoint.h"
#include "NewDataFile.h"
#include "ServiceDb.h"

#include <QFileInfo>

namespace {

QString archivePath(const QString &folder)
{
    return folder + QStringLiteral("/arc2003.db");
}

QString servicePath(const QString &folder)
{
    return folder + QStringLiteral("/service.db");
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A service database finished in its temporary file: Velk's, with its factory rows.
bool isFinishedService(const QString &temporary, QString *error)
{
    if (!ServiceDb::open(temporary, error))
        return false;
    if (ServiceDb::isIncomplete(temporary)) {
        setError(error, QStringLiteral("mancano i contenuti di fabbrica"));
        return false;
    }
    return true;
}

} // namespace

bool DataFolderCreation::create(const QString &folder, QString *error, const Fill &fill)
{
    const QString archive = archivePath(folder);
    const QString service = servicePath(folder);
    const QString archiveTemporary = NewDataFile::temporaryPath(archive);
    const QString serviceTemporary = NewDataFile::temporaryPath(service);
    if (QFileInfo::exists(archive)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(archive));
        return false;
    }
    const bool serviceExists = QFileInfo::exists(service);
    const bool replaceService = serviceExists && ServiceDb::isIncomplete(service);
    const bool makeService = !serviceExists || replaceService;

    NewDataFile::removeLeftovers(archive);
    if (makeService)
        NewDataFile::removeLeftovers(service);
    auto cleanUp = [&] {
        NewDataFile::removeLeftovers(archive);
        if (makeService)
            NewDataFile::removeLeftovers(service);
        return false;
    };
    if (makeService && !ServiceDb::build(serviceTemporary, error))
        return cleanUp();
    CrashPoint::reached("creazione:servizio-pronto");
    if (!ArchiveDb::build(archiveTemporary, error))
        return cleanUp();
    CrashPoint::reached("creazione:archivio-pronto");
    if (fill) {
        // Both open on their temporary files; closed again before they are moved.
        auto s = ServiceDb::open(makeService ? serviceTemporary : service, error);
        auto a = s ? ArchiveDb::open(archiveTemporary, error) : nullptr;
        if (!a || !fill(*s, *a, error))
            return cleanUp();
    }
    if (!NewDataFile::moveIntoPlace(archiveTemporary, archive, false, error))
        return cleanUp();
    CrashPoint::reached("creazione:archivio-spostato");
    if (makeService && !NewDataFile::moveIntoPlace(serviceTemporary, service, replaceService, error))
        return false; // the archive is in place: `resume` completes it at the next start
    return true;
}

DataFolderCreation::Resumed DataFolderCreation::resume(const QString &folder, QString *error)
{
    const QString archive = archivePath(folder);
    const QString service = servicePath(folder);
    const QString serviceTemporary = NewDataFile::temporaryPath(service);
    const bool archiveExists = QFileInfo::exists(archive);
    const bool serviceExists = QFileInfo::exists(service);
    if (!archiveExists) {
        // Still a new folder (or one whose archive is missing): what a creation cut short
        // left beside it is of no use.
        if (!serviceExists || ServiceDb::isIncomplete(service))
            NewDataFile::removeLeftovers(archive);
        if (!serviceExists)
            NewDataFile::removeLeftovers(service);
        return Resumed::Nothing;
    }
    const bool incomplete = serviceExists && ServiceDb::isIncomplete(service);
    if (serviceExists && !incomplete)
        return Resumed::Nothing;
    if (QFileInfo::exists(serviceTemporary)) {
        // Cut short between the two moves: the service database waits complete.
        QString why;
        if (!isFinishedService(serviceTemporary, &why)) {
            setError(error,
                     QStringLiteral("il database di servizio lasciato da un primo avvio interrotto (%1) "
                                    "non è completo: %2")
                         .arg(serviceTemporary, why));
            return Resumed::Failed;
        }
        if (!NewDataFile::moveIntoPlace(serviceTemporary, service, incomplete, error))
            return Resumed::Failed;
        return Resumed::Completed;
    }
    if (!incomplete)
        return Resumed::Nothing; // no service database at all: the start says it is missing
    // An earlier Velk stopped after the tables and before the factory rows: the file holds
    // nothing of the practice, and a complete one takes its place.
    NewDataFile::removeLeftovers(service);
    if (!ServiceDb::build(serviceTemporary, error) ||
        !NewDataFile::moveIntoPlace(serviceTemporary, service, true, error)) {
        NewDataFile::removeLeftovers(service);
        return Resumed::Failed;
    }
    return Resumed::Completed;
}
