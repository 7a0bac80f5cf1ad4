#pragma once

#include "Prompter.h"

#include <QString>

class DiagnosticLog;

/// Failures the doctor must see leave a trace besides the message box: one line in the
/// run log (">[where]" and the text on one line) and the same on standard error, so that
/// a refusal at start-up or a read error can be told apart afterwards even when the box
/// was closed unread or could not be shown.
namespace FailureReport {

/// Shows `message`, logs it under `where` (for example "start:frm_load") and prints it
/// on standard error. Returns the answer to the message.
PromptAnswer show(Prompter &prompter, const DiagnosticLog *log, const QString &where,
                  const PromptMessage &message);

/// Logs and prints a failure or a recovery without a message box (a reconnection).
void trace(const DiagnosticLog *log, const QString &where, const QString &text);

/// The text on one line, as the log keeps it.
QString oneLine(const QString &text);

} // namespace FailureReport
