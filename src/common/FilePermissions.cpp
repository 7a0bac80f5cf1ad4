#include "FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace FilePermissions {

unsigned newFileMode()
{
    // The umask can only be read by setting it: put it back at once.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return 0666u & ~unsigned(mask);
}

bool setMode(const QString &path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode & 07777)) == 0;
}

bool followUmask(const QString &path)
{
    return setMode(path, newFileMode());
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return unsigned(st.st_mode) & 07777;
}

bool makePrivate(const QString &path)
{
    return setMode(path, privateFileMode);
}

bool copyMode(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    return setMode(to, unsigned(st.st_mode) & 0777);
}

bool makePrivateFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path))
        return false;
    setMode(path, privateFolderMode);
    return true;
}

bool settleWrittenFile(const QString &path, const QString &dataFolder)
{
    const QString folder = QFileInfo(dataFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (!folder.isEmpty() && file.startsWith(folder + QLatin1Char('/')))
        return makePrivate(path);
    return followUmask(path);
}

QString octal(unsigned mode)
{
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

namespace {

// Narrows one item the user owns that others may read, write or enter.
void narrow(const QString &path, bool folder, QList<Correction> &done)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::getuid())
        return;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return;
    const unsigned before = unsigned(st.st_mode) & 07777;
    if ((before & 077) == 0)
        return;
    const unsigned after = before & 0700;
    if (setMode(path, after))
        done.append({path, before, after});
}

} // namespace

QList<Correction> narrowDataFolder(const QString &folder)
{
    QList<Correction> done;
    const QDir dir(folder);
    narrow(folder, true, done);
    QStringList files = {QStringLiteral("velklog.txt"), QStringLiteral("velk.lock"),
                         QStringLiteral("Velk.ini")};
    for (const char *database : {"arc2003.db", "service.db"})
        for (const char *suffix : {"", "-journal", "-wal", "-shm", "-velk"})
            files << QString::fromLatin1(database) + QString::fromLatin1(suffix);
    files << dir.entryList({QStringLiteral("Report*.xml")}, QDir::Files | QDir::System);
    for (const QString &f : files)
        narrow(dir.filePath(f), false, done);
    for (const char *sub : {"backup", "esportazioni", "referti_email"}) {
        const QString path = dir.filePath(QString::fromLatin1(sub));
        narrow(path, true, done);
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink())
            continue;
        const QStringList inside = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &f : inside)
            narrow(QDir(path).filePath(f), false, done);
    }
    return done;
}

} // namespace FilePermissions
