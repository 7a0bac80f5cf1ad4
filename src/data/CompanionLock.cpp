#include "CompanionLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setOutcome(CompanionLock::Outcome *outcome, CompanionLock::Outcome value)
{
    if (outcome)
        *outcome = value;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The archive's permissions for a new lock file: whoever may open the archive may take
// its lock. Owner-only when the archive cannot be looked at.
mode_t modeFor(const QByteArray &archive)
{
    struct stat st {};
    if (::stat(archive.constData(), &st) != 0)
        return 0600;
    return st.st_mode & 0666;
}

int openLockFile(const QByteArray &path, mode_t mode, bool sharedOnly)
{
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
        // The umask took its bits off: the file gets exactly the archive's.
        ::fchmod(fd, mode);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    // A shared lock needs only to read: a lock file made by another account of a shared
    // archive may be read-only to us.
    if (fd < 0 && sharedOnly && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// 0 when locked, else the errno of the attempt.
int lockFile(int fd, CompanionLock::Mode mode)
{
    struct flock range {};
    range.l_type = mode == CompanionLock::Mode::Shared ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0; // the whole file
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without this kind of lock: the whole-file lock of flock() has the same
    // meaning on one computer.
    if (::flock(fd, (mode == CompanionLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return 0;
    return errno;
}

} // namespace

CompanionLock::~CompanionLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString CompanionLock::pathFor(const QString &archive)
{
    return archive + QStringLiteral("-velk");
}

std::unique_ptr<CompanionLock> CompanionLock::take(const QString &archive, Mode mode, Outcome *outcome,
                                                   QString *error)
{
    // Beside the file itself, however its path is spelt (a link, "..", a second mount
    // point of one share): whoever opens that file finds the same lock.
    const QString real = QFileInfo(archive).canonicalFilePath();
    const QString lockPath = pathFor(real.isEmpty() ? archive : real);
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = openLockFile(path, modeFor(QFile::encodeName(archive)), mode == Mode::Shared);
    if (fd < 0) {
        const int code = errno;
        setOutcome(outcome, Outcome::Failed);
        setError(error, QStringLiteral("impossibile aprire il file di blocco %1: %2")
                            .arg(lockPath, systemError(code)));
        return nullptr;
    }
    const int code = lockFile(fd, mode);
    if (code != 0) {
        ::close(fd);
        const bool busy = code == EAGAIN || code == EACCES || code == EWOULDBLOCK;
        setOutcome(outcome, busy ? Outcome::Busy : Outcome::Failed);
        setError(
            error,
            busy ? QStringLiteral("il file di blocco %1 è tenuto da un altro programma").arg(lockPath)
                 : QStringLiteral("impossibile bloccare il file %1: %2")
                       .arg(lockPath, systemError(code)));
        return nullptr;
    }
    setOutcome(outcome, Outcome::Held);
    return std::unique_ptr<CompanionLock>(new CompanionLock(fd, mode));
}
