#pragma once

#include <QString>
#include <memory>

class ArchiveDb;
class BareSqlite;
class Database;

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

/// For a benchmark that needs the test PostgreSQL server ($VELK_TEST_PG) and has none:
/// says so and gives the exit status, 1 in CI (the test command must start one) and 77
/// (skipped) elsewhere.
int noPgServer();

/// A database of its own on a PostgreSQL server, dropped by `drop` (while Qt is up).
class PgScratch {
public:
    /// Makes the database (UTF-8, "C.UTF-8" rules) on `server` and fills it with a
    /// generated archive of `patients` patients over `years` years.
    bool create(const QString &server, const QString &prefix, int patients, int years, QString *error);
    QString address() const { return m_address; }
    void drop();

private:
    std::unique_ptr<Database> m_admin;
    QString m_name;
    QString m_address;
};

/// The folder's archive opened by Velk and through the bare sqlite3 API, with the id of
/// its patient with `readings` readings (added when missing).
bool openWithPatient(int readings, std::unique_ptr<ArchiveDb> &archive, std::unique_ptr<BareSqlite> &bare,
                     QString &id, QString *error);

} // namespace BenchData
