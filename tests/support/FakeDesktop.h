#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

/// Stand-ins for the desktop's tools (xdg-open, xdg-email, xdg-mime) in a folder that is
/// the whole search path while the object lives, so that the desktop's real tools never
/// answer instead (the stand-ins use shell built-ins only). Each records its arguments,
/// one per line, in "<tool>.args" of the folder. xdg-mime answers "query default" with
/// `handler` and "query filetype" with `type`.
class FakeDesktop {
public:
    explicit FakeDesktop(const QString &handler = QStringLiteral("viewer.desktop"),
                         const QString &type = QStringLiteral("text/html"))
    {
        m_oldPath = qgetenv("PATH");
        for (const char *tool : {"xdg-open", "xdg-email"})
            write(QString::fromLatin1(tool), recorder());
        write(QStringLiteral("xdg-mime"), QStringLiteral("case \"$2\" in default) printf '%s\\n' '") +
                                              handler + QStringLiteral("';; filetype) printf '%s\\n' '") +
                                              type + QStringLiteral("';; esac\n"));
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    ~FakeDesktop() { qputenv("PATH", m_oldPath); }

    /// The body of a script that records its arguments in "$0.args", then marks "$0.done".
    static QString recorder()
    {
        return QStringLiteral("printf '%s\\n' \"$@\" > \"$0.args\"\nprintf ok > \"$0.done\"\n");
    }

    /// Removes a tool, as on a desktop without it.
    void remove(const QString &tool) { QFile::remove(m_dir.filePath(tool)); }

    /// The arguments a tool was started with, waiting a little for a detached start;
    /// empty when it was not started.
    QStringList arguments(const QString &tool, int waitMs = 5000) const
    {
        return recorded(m_dir.filePath(tool), waitMs);
    }

    /// What the recorder script `script` was started with.
    static QStringList recorded(const QString &script, int waitMs = 5000)
    {
        QDeadlineTimer deadline(waitMs);
        while (!QFile::exists(script + QStringLiteral(".done")) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile f(script + QStringLiteral(".args"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private:
    void write(const QString &tool, const QString &body)
    {
        QFile f(m_dir.filePath(tool));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
