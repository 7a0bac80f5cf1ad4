#pragma once

#include <QString>
#include <memory>

class ArchiveDb;
class BareSqlite;

/// The data folder a benchmark measures: the one given with --home, or with --smoke a
/// small archive generated for the run in a temporary folder.
namespace BenchData {

/// The folder (made on first use in smoke runs); empty, with the reason, on failure.
QString home(QString *error = nullptr);
QString archivePath();
QString servicePath();
/// Opens the archive of the folder.
std::unique_ptr<ArchiveDb> openArchive(QString *error = nullptr);
/// Generates a synthetic archive at `location` (a file or a postgresql:// address).
bool generate(const QString &location, int patients, int years, QString *error);
/// The id of a patient with exactly `readings` readings, added to the archive (weekly
/// readings around the target) when it has none yet.
QString patientWithReadings(ArchiveDb &archive, int readings, QString *error = nullptr);

/// The folder's archive opened by Velk and through the bare sqlite3 API, with the id of
/// its patient with `readings` readings (added when missing).
bool openWithPatient(int readings, std::unique_ptr<ArchiveDb> &archive, std::unique_ptr<BareSqlite> &bare,
                     QString &id, QString *error);

} // namespace BenchData
