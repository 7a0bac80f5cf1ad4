#pragma once

#include <QString>
#include <QStringList>

/// The hidden scratch files a long write makes beside its target (".arc2003.db.0.velk-tmp"
/// and its journal: a backup copy in the making, the copy of a Jet file being imported,
/// an archive being staged). A run that was killed leaves them; the next program that
/// takes the data folder's lock removes them, from the folder and its "backup" folder.
namespace LeftoverFiles {

/// Removes them; the names removed. Only for the holder of the folder's lock: another
/// program's scratch files are its work in progress.
QStringList remove(const QString &dataFolder);

} // namespace LeftoverFiles
