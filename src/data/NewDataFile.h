#pragma once

#include <QString>

/// A database file made aside and moved into place only when complete, so that a kill at
/// any moment leaves either no file or a whole one under the real name.
namespace NewDataFile {

/// Where the file for `path` is made: "arc2003.db.tmp" beside "arc2003.db".
QString temporaryPath(const QString &path);
/// Removes what an interrupted making of `path` left: the temporary file, its journal and
/// its companion lock file.
void removeLeftovers(const QString &path);
/// Moves the finished `temporary` to `path` in one step of the file system and makes the
/// move last (the folder is flushed). Without `replace` an existing `path` is never
/// overwritten.
bool moveIntoPlace(const QString &temporary, const QString &path, bool replace, QString *error = nullptr);

} // namespace NewDataFile
