#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli tables --service FILE [--update]`: says whether the distribution tables of a
/// service database are the current factory ones, an earlier factory version or the
/// practice's own, and with --update puts the current factory tables in place of an
/// earlier factory version (after a backup copy of the database). Returns 0 when the
/// tables are (now) the current ones or the state was only asked, 1 when an update is
/// refused (tables of the practice's own) or fails, 2 for a wrong command line.
int runTablesCommand(const QStringList &args, QTextStream &out, QTextStream &err);

QString tablesCommandUsage();
