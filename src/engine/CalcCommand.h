#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli calc`: the main window's free calculation as a command. `args` are the
/// words after "calc". Prints the explanation and the report (or one JSON object with
/// --json) on `out`, messages on `err`. Returns 0 when a report was composed, 1 when
/// the calculation ended without one (refused, no table row, a failure, an unreadable
/// service database), 2 for invalid input (the input check's message on `err`) or an
/// invalid command line.
int runCalcCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli calc`.
QString calcCommandUsage();
