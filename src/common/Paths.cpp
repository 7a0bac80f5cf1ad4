#include "Paths.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Paths {

QString dataFolder(const QString &override)
{
    if (!override.isEmpty())
        return QDir(override).absolutePath();
    const QString env = qEnvironmentVariable("VELK_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QDir::homePath() + QStringLiteral("/.local/share/Velk");
}

QString archiveFile(const QString &folder)
{
    return folder + QStringLiteral("/arc2003.db");
}

QString serviceFile(const QString &folder)
{
    return folder + QStringLiteral("/service.db");
}

QString logFile(const QString &folder)
{
    return folder + QStringLiteral("/velklog.txt");
}

QString settingsFile(const QString &folder, bool chosen)
{
    const QString env = qEnvironmentVariable("VELK_SETTINGS");
    if (!env.isEmpty())
        return env;
    if (chosen)
        return folder + QStringLiteral("/Velk.ini");
    return Settings::defaultPath();
}

QString resourceFolder()
{
    const QString env = qEnvironmentVariable("VELK_RESOURCES");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velk")).absolutePath();
}

} // namespace Paths
