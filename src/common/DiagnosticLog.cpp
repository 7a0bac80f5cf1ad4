#include "DiagnosticLog.h"

#include "Clock.h"

#include <QFile>

DiagnosticLog::DiagnosticLog(const QString &path, const Clock *clock)
    : m_path(path), m_clock(clock)
{
}

void DiagnosticLog::write(const QString &text) const
{
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    writeRaw(now.toString(QStringLiteral("HH:mm:ss")) + text);
}

void DiagnosticLog::write(const QString &text, const QString &value) const
{
    write(text + QLatin1Char(' ') + value);
}

void DiagnosticLog::writeRaw(const QString &text) const
{
    if (m_path.isEmpty())
        return;
    // Opened and closed for every entry so the file is never held open; failures are
    // silent because the log must never stop the doctor's work.
    QFile file(m_path);
    // A new log is the user's alone: it names patients.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(text.toUtf8());
    file.write("\n");
}
