#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli millewin-demo`: creates the stand-in Millewin database of a demonstration
/// practice in PostgreSQL. Returns 0 when it was made, 1 on a failure, 2 for an invalid
/// command line.
int runMillewinDemoCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli millewin-demo`.
QString millewinDemoCommandUsage();
