#include "LeftoverFiles.h"

#include "ArchiveBackup.h"

#include <QDir>
#include <QFile>

QStringList LeftoverFiles::remove(const QString &dataFolder)
{
    QStringList removed;
    for (const QString &folder : {dataFolder, ArchiveBackup::folder(dataFolder)}) {
        const QDir dir(folder);
        // The pattern of ArchiveBackup::temporaryBeside, with SQLite's files beside them.
        const QStringList names =
            dir.entryList({QStringLiteral(".*.velk-tmp"), QStringLiteral(".*.velk-tmp-*")},
                          QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            if (QFile::remove(dir.filePath(name)))
                removed << dir.filePath(name);
    }
    return removed;
}
