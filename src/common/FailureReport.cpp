#include "FailureReport.h"

#include "DiagnosticLog.h"

#include <cstdio>

namespace FailureReport {

QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    line.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    line.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    return line;
}

void trace(const DiagnosticLog *log, const QString &where, const QString &text)
{
    const QString line = QStringLiteral(">[") + where + QStringLiteral("]") + oneLine(text);
    if (log)
        log->write(line);
    // Standard error too: the log may be the very file that cannot be written.
    std::fprintf(stderr, "velk: %s\n", DiagnosticLog::escaped(line).toLocal8Bit().constData());
    std::fflush(stderr);
}

PromptAnswer show(Prompter &prompter, const DiagnosticLog *log, const QString &where,
                  const PromptMessage &message)
{
    trace(log, where, message.text);
    return prompter.ask(message);
}

} // namespace FailureReport
