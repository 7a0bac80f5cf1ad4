#include "DesktopHandler.h"

#include <QProcess>
#include <QStandardPaths>

QString DesktopHandler::find(const QString &program) const
{
    return QStandardPaths::findExecutable(program);
}

bool DesktopHandler::start(const QString &program, const QStringList &arguments) const
{
    const QString path = find(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments);
}

QString DesktopHandler::query(const QString &program, const QStringList &arguments) const
{
    const QString path = find(program);
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool DesktopHandler::open(const QString &address) const
{
    return start(QStringLiteral("xdg-open"), {address});
}

QString DesktopHandler::defaultHandler(const QString &mimeType) const
{
    return query(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
}

QString DesktopHandler::fileType(const QString &path) const
{
    return query(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), path});
}
