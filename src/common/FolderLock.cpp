#include "FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FolderLock::Outcome FolderLock::take(bool create)
{
    const QFileInfo info(m_folder);
    if (info.exists() && !info.isDir())
        return Outcome::NotAFolder;
    if (!info.exists()) {
        if (!create)
            return Outcome::Missing;
        if (!QDir().mkpath(m_folder))
            return Outcome::NotWritable;
        m_madeFolder = true;
    }
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("velk.lock")));
    lock->setStaleLockTime(0); // a lock left by a crashed run is recognised by its process id
    if (!lock->tryLock(0))
        // Only a lock held by a running program is "in use"; one that cannot be written is
        // a folder nobody can work in.
        return lock->error() == QLockFile::LockFailedError ? Outcome::InUse : Outcome::NotWritable;
    m_lock = std::move(lock);
    return Outcome::Taken;
}

void FolderLock::abandon()
{
    m_lock.reset();
    if (!m_madeFolder)
        return;
    const QDir dir(m_folder);
    for (const char *name : {"velk.lock", "velklog.txt"})
        QFile::remove(dir.filePath(QString::fromLatin1(name)));
    QDir().rmdir(m_folder);
}

QString FolderLock::message(Outcome outcome, const QString &folder)
{
    switch (outcome) {
    case Outcome::Taken:
        return {};
    case Outcome::InUse:
        return QStringLiteral("la cartella %1 è in uso da Velk o da un altro comando velk-cli: chiuderlo e "
                              "riprovare")
            .arg(folder);
    case Outcome::NotWritable:
        return QStringLiteral("impossibile scrivere nella cartella %1: controllarne i permessi").arg(folder);
    case Outcome::NotAFolder:
        return QStringLiteral("%1 è un file, non una cartella").arg(folder);
    case Outcome::Missing:
        return QStringLiteral("la cartella %1 non esiste").arg(folder);
    }
    return {};
}
