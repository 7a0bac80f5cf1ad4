#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

/// `velk-cli start-plan`: the starting document of a new therapy ("avvio ordinario TAO",
/// "avvio rapido TAO") as a command, from the same logic as the main window. Prints the
/// document (or one JSON object with --json) on `out`. Returns 0 when it was composed, 1
/// when the service database cannot be read, 2 for invalid input (the Italian message on
/// `err`) or an invalid command line.
int runStartPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli start-plan`.
QString startPlanCommandUsage();
