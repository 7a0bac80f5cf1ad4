#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli stats`: the therapy statistics grid of the archive of a data folder (or of
/// the archive named by --archive), the heading row and one row per active patient.
/// Returns 0 when printed, 1 on a failure, 2 for an invalid command line.
int runStatsCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli stats`.
QString statsCommandUsage();
