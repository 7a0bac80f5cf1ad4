#include "NewDataFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Makes the file's content, or a rename in the folder, survive a power cut.
void flush(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString NewDataFile::temporaryPath(const QString &path)
{
    return path + QStringLiteral(".tmp");
}

void NewDataFile::removeLeftovers(const QString &path)
{
    const QString temporary = temporaryPath(path);
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm"), QStringLiteral("-velk")})
        QFile::remove(temporary + suffix);
}

bool NewDataFile::moveIntoPlace(const QString &temporary, const QString &path, bool replace, QString *error)
{
    if (!replace && QFileInfo::exists(path)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(path));
        return false;
    }
    flush(temporary, O_RDONLY);
    // rename(2) replaces the name in one step: the old file or the new one, never half.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        setError(error, QStringLiteral("impossibile spostare %1 in %2: %3")
                            .arg(temporary, path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    flush(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
    // The lock file of an archive opened while it was being made: nobody else knew the
    // temporary file, so nobody else holds it.
    QFile::remove(temporary + QStringLiteral("-velk"));
    return true;
}
