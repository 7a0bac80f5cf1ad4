#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli simulate`: the virtual clinic on the command line. Prints the figures of
/// each policy (or one JSON object with --json) on `out`, the progress on `err`. Returns
/// 0 when the run ended, 1 when a service database cannot be read, 2 for an invalid
/// command line.
int runSimulateCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli simulate`.
QString simulateCommandUsage();
