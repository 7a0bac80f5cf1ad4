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

QString DiagnosticLog::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
        if (!control) {
            out += c;
            continue;
        }
        switch (u) {
        case 0:
            out += QStringLiteral("\\0");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += u > 0xff ? QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'))
                            : QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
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
    file.write(escaped(text).toUtf8());
    file.write("\n");
}
