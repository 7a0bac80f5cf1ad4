#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/// A program of Velk run in a process of its own, as a doctor or a script runs it.
struct ChildRun {
    bool finished = false;
    bool killed = false; ///< ended by a signal (a crash point, a limit)
    int status = -1;
    QString out;
    QString err;
};

/// Runs `program` with `args`; `stopAt` names the crash point at which it kills itself
/// ($VELK_STOP_AT), `environment` adds or (with an empty value) removes variables.
inline ChildRun runChild(const QString &program, const QStringList &args, const QString &stopAt = {},
                         const QList<std::pair<QString, QString>> &environment = {}, int timeoutMs = 300000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELK_STOP_AT"));
    if (!stopAt.isEmpty())
        env.insert(QStringLiteral("VELK_STOP_AT"), stopAt);
    for (const auto &[name, value] : environment) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    ChildRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.status = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

inline ChildRun cli(const QStringList &args, const QString &stopAt = {},
                    const QList<std::pair<QString, QString>> &environment = {})
{
    return runChild(QStringLiteral(VELK_CLI), args, stopAt, environment);
}
