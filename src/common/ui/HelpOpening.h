#pragma once

#include <QString>

class DiagnosticLog;
class Prompter;
class QWidget;

/// Opens a document of the program's help folder ("help.htm") with the desktop's
/// program for its type; when the type has none, the doctor chooses one of the
/// desktop's programs. Messages go to `prompter` (a message box over `parent` when
/// missing).
void openHelpDocument(QWidget *parent, const QString &document, Prompter *prompter = nullptr,
                      const DiagnosticLog *log = nullptr);
