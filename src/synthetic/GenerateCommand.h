#pragma once

#include <QStringList>
#include <QTextStream>

/// `velk-cli generate`: writes a synthetic archive (and the service database when the
/// data folder has none). `args` are the words after "generate". Returns 0 when the
/// archive was written, 1 on a failure (an archive that is not empty is never
/// touched), 2 for an invalid command line.
int runGenerateCommand(const QStringList &args, QTextStream &out, QTextStream &err);

/// The usage text of `velk-cli generate`.
QString generateCommandUsage();
