#include "Session.h"

#include "ArchiveDb.h"
#include "FilePermissions.h"
#include "Paths.h"
#include "SecretStore.h"
#include "ServiceDb.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

const QString Session::lineBreak = QStringLiteral("\r\n");
const QString Session::separatorLine =
    QStringLiteral("\r\n") + QString(58, QLatin1Char('_')) + QStringLiteral("\r\n");

Session::Session(const QString &dataFolder, std::unique_ptr<Settings> settings, std::unique_ptr<Clock> clock)
    : m_dataFolder(dataFolder), m_settings(std::move(settings)), m_clock(std::move(clock))
{
    m_log = DiagnosticLog(QString(), m_clock.get());
}

Session::~Session() = default;

SecretStore &Session::secrets()
{
    // Beside the settings store, which is the user's own too.
    if (!m_secrets)
        m_secrets = SecretStore::forUser(QFileInfo(m_settings->path()).absolutePath() +
                                         QStringLiteral("/millewin-account"));
    return *m_secrets;
}

void Session::setService(std::unique_ptr<ServiceDb> service)
{
    m_service = std::move(service);
}

void Session::setArchive(std::unique_ptr<ArchiveDb> archive)
{
    m_archive = std::move(archive);
}

void Session::closeArchive()
{
    m_archive.reset();
}

bool Session::lockInstance()
{
    if (!FilePermissions::makePrivateFolder(m_dataFolder)) {
        m_folderNotWritable = true;
        return false;
    }
    m_lock = std::make_unique<FolderLock>(m_dataFolder);
    const FolderLock::Outcome outcome = m_lock->take(true);
    // Only a lock held by a running Velk is another instance; anything else is a folder
    // Velk cannot work in.
    m_folderNotWritable = outcome != FolderLock::Outcome::Taken && outcome != FolderLock::Outcome::InUse;
    if (outcome != FolderLock::Outcome::Taken) {
        m_lock.reset();
        return false;
    }
    FilePermissions::makePrivate(m_dataFolder + QStringLiteral("/velk.lock"));
    return true;
}
