#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli coverage`: the therapeutic coverage and the time in range of readings read
/// from a file, one "YYYY-MM-DD;INR" a line in the order they were entered. Returns 0
/// when printed, 1 when the file cannot be read, 2 for an invalid command line or line.
int runCoverageCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli coverage`.
QString coverageCommandUsage();
