#pragma once

#include <QString>

/// Files Velk writes for the doctor to pass on (PDF reports, archive copies) get the
/// permissions the user's umask gives a new file (0666 without the umask's bits),
/// whatever the library that wrote them chose.
namespace FilePermissions {

/// The permissions as an octal mode that a new file gets under the current umask.
unsigned newFileMode();
/// Gives `path` those permissions; false when they cannot be set.
bool followUmask(const QString &path);

} // namespace FilePermissions
