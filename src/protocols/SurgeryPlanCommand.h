#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

/// `velk-cli surgery-plan`: the surgery window's analysis and plan as a command, from
/// the same logic. Prints the analysis and the document (or one JSON object with --json)
/// on `out`, messages on `err`. Every question the window would ask is answered yes and
/// listed among the warnings. Returns 0 when a plan was made, 1 when it could not be
/// (an unreadable service database, no restart row), 2 for invalid input (the message
/// the window would show, in Italian, on `err`) or an invalid command line.
int runSurgeryPlanCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli surgery-plan`.
QString surgeryPlanCommandUsage();
