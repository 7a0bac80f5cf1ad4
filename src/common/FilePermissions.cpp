#include "FilePermissions.h"

#include <QFile>
#include <sys/stat.h>

namespace FilePermissions {

unsigned newFileMode()
{
    // The umask can only be read by setting it: put it back at once.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return 0666u & ~unsigned(mask);
}

bool followUmask(const QString &path)
{
    const unsigned mode = newFileMode();
    QFileDevice::Permissions p;
    if (mode & 0400)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040)
        p |= QFileDevice::ReadGroup;
    if (mode & 0020)
        p |= QFileDevice::WriteGroup;
    if (mode & 0004)
        p |= QFileDevice::ReadOther;
    if (mode & 0002)
        p |= QFileDevice::WriteOther;
    return QFile::setPermissions(path, p);
}

} // namespace FilePermissions
