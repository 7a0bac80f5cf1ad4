#pragma once

#include <QList>
#include <QString>

/// Who may read the files Velk writes. The data folder and what Velk keeps in it (the
/// databases and their journals, backups, the log, exports, the reports made for e-mail,
/// the locks) are the user's alone: the folder 0700, the files 0600. Files the doctor
/// saves elsewhere through a dialog get the permissions the user's umask gives a new file.
/// Copies of an archive (backups) take the permissions of the archive they copy, so that
/// an archive shared by several accounts stays readable to them in its copies.
namespace FilePermissions {

constexpr unsigned privateFileMode = 0600;
constexpr unsigned privateFolderMode = 0700;

/// The permissions as an octal mode that a new file gets under the current umask.
unsigned newFileMode();
/// Gives `path` those permissions; false when they cannot be set.
bool followUmask(const QString &path);

/// The permission bits of `path` (0 when it cannot be looked at).
unsigned modeOf(const QString &path);
/// Sets the permission bits of `path`; false when they cannot be set.
bool setMode(const QString &path, unsigned mode);
/// Gives the file `path` owner-only permissions (0600).
bool makePrivate(const QString &path);
/// Gives `to` the permission bits of `from`.
bool copyMode(const QString &from, const QString &to);
/// Makes the folder `path` (and the missing ones above it) when it does not exist; the
/// folder made gets owner-only permissions (0700). False when it cannot be made.
bool makePrivateFolder(const QString &path);
/// A file Velk has just written: owner-only when it lies in `dataFolder`, else as the
/// umask says.
bool settleWrittenFile(const QString &path, const QString &dataFolder);

/// One folder or file whose permissions were narrowed.
struct Correction {
    QString path;
    unsigned before = 0;
    unsigned after = 0;
};
/// Narrows to the owner what the data folder holds of Velk's and others may read or
/// write: the folder itself, the databases with their journals and lock files, the log,
/// the instance lock, the settings file, the centre reports and the folders of backups,
/// exports and e-mailed reports with their files. Only what the user owns is touched,
/// never a link. Returns what was changed (nothing once it is done).
QList<Correction> narrowDataFolder(const QString &folder);
/// "0644"
QString octal(unsigned mode);

} // namespace FilePermissions
