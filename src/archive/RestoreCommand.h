#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

/// `velk-cli restore --home DIR BACKUP.db`: a backup copy put in the place of the data
/// folder's archive (ArchiveRestore), the archive it replaces kept under a dated name.
QString restoreCommandUsage();
/// Exit status: 0 restored, 1 not restored (the reason on standard error), 2 bad arguments.
int runRestoreCommand(const QStringList &args, QTextStream &out, QTextStream &err);
