#pragma once

#include <QString>

/// Where Velk keeps its files.
namespace Paths {

/// The data folder: `override` when given, else $VELK_HOME, else ~/.local/share/Velk.
QString dataFolder(const QString &override = {});
/// The archive file of a data folder ("arc2003.db").
QString archiveFile(const QString &dataFolder);
/// The service database of a data folder ("service.db").
QString serviceFile(const QString &dataFolder);
/// The log of a data folder ("velklog.txt").
QString logFile(const QString &dataFolder);
/// The settings file: $VELK_SETTINGS, else "Velk.ini" in a data folder that was chosen
/// explicitly, else the usual per-user location.
QString settingsFile(const QString &dataFolder, bool dataFolderChosen);
/// The program's read-only resources (pictures, scripts, sounds): "share/velk" beside
/// the executable's folder, or $VELK_RESOURCES.
QString resourceFolder();

} // namespace Paths
