#pragma once

#include <QString>
#include <functional>

class ArchiveDb;
class ServiceDb;

/// The databases of a new data folder, made all or nothing. Each is written into its
/// temporary file in one transaction and closed; then the archive is moved into place and
/// the service database last. A kill at any moment leaves a folder that is still new (no
/// database under its real name: the next start begins again) or one that `resume`
/// completes: the archive in place and the finished service database beside it.
namespace DataFolderCreation {

/// Called with both databases open in their temporary files, before they are moved into
/// place (`velk-cli generate` fills the archive there); false stops the creation.
using Fill = std::function<bool(ServiceDb &service, ArchiveDb &archive, QString *error)>;

/// Makes the archive and, unless a complete one is there, the service database of
/// `folder`. A service database with its tables but no factory rows (an interrupted first
/// start of an earlier Velk) is replaced by a complete one. The archive must not exist.
bool create(const QString &folder, QString *error = nullptr, const Fill &fill = {});

/// What an earlier creation cut short left, and what `resume` did about it.
enum class Resumed {
    Nothing,   ///< nothing to complete
    Completed, ///< the service database was put in place (or completed)
    Failed,    ///< something was left that cannot be completed: `error` says what
};

/// Completes a creation cut short after the archive was moved into place: the finished
/// service database beside it goes into place, and a service database without its
/// factory rows is made whole. Leftover temporary files of a folder that is still new are
/// removed.
Resumed resume(const QString &folder, QString *error = nullptr);

} // namespace DataFolderCreation
