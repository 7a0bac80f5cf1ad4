#pragma once

#include <QStringList>
#include <QTextStream>

// The archive's maintenance without windows, for a nightly job or a script: the same work
// and messages as the commands of the menu "Gestione archivio". Each returns 0 when done,
// 1 with the Italian message on standard error when refused or failed, 2 for an invalid
// command line. Failures go to the data folder's log too.

/// `velk-cli backup --home DIR [--to FILE] [--archive LOCATION]`: a checked copy of the archive.
int runBackupCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString backupCommandUsage();

/// `velk-cli compact --home DIR`: the compaction of the data folder's archive.
int runCompactCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString compactCommandUsage();

/// `velk-cli sync --home DIR PARTNER.db`: the synchronisation of the data folder's archive
/// with another archive file; prints the counts and the patient rows replaced.
int runSyncCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString syncCommandUsage();
