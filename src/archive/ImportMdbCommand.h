#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

/// `velk-cli import-mdb --home DIR ARC.mdb [SERVICE.mdb] [--merge]`: an existing Jet
/// archive (and service file) converted into the data folder's archive (and service
/// database).
QString importMdbCommandUsage();
/// Exit status: 0 imported, 1 not imported (the reason on standard error), 2 bad arguments.
int runImportMdbCommand(const QStringList &args, QTextStream &out, QTextStream &err);
