#include "LogoSetting.h"

#include <QDir>
#include <QFileInfo>

namespace LogoSetting {

QString stored(const QString &chosenFile)
{
    const QString trimmed = chosenFile.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

QString resolve(const QString &storedText, const QString &logoFolder)
{
    const QString text = storedText.trimmed();
    if (text.isEmpty() || text.compare(none(), Qt::CaseInsensitive) == 0)
        return QString();
    if (QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    // Records written by older versions hold just the name of a picture of the folder.
    return QDir::cleanPath(QDir(logoFolder).filePath(text));
}

} // namespace LogoSetting
