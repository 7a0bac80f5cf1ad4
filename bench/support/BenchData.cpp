/*
 * Works out the data folder a benchmark measures and prepares the data in it. Every path helper
 * and `openArchive` go through `home`, which returns the --home folder made absolute or, in smoke
 * runs, a temporary folder whose archive is generated once per process. `generate` opens or
 * creates the service database, then creates the archive and has the generator fill it.
 * `patientWithReadings` rebuilds one extra patient in a single transaction, and `openWithPatient`
 * pairs it with a bare sqlite3 handle. `PgScratch` creates a database named per process through an
 * admin connection, then drops it.
 */
#include "BenchData.h"

#include "ArchiveDb.h"
#include "ArchiveGenerator.h"
#include "BatchInsert.h"
#include "BenchMain.h"
#include "BenchSqlite.h"
#include "Database.h"
#include "Paths.h"
#include "ServiceDb.h"
#include "TaxCode.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

const QDate kToday(2026, 3, 2);

// The static flag is set only after generation succeeds, so a failed attempt is retried into the
// same folder on the next call; the archive has 300 patients over 2 years.
QString makeSmokeFolder(QString *error)
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        if (!dir.isValid() || !BenchData::generate(Paths::archiveFile(dir.path()), 300, 2, error))
            return {};
        made = true;
    }
    return dir.path();
}

} // namespace

namespace BenchData {

// A set CI variable turns the missing server into a failure (1); anywhere else the run reports 77
// instead.
int noPgServer()
{
    if (qEnvironmentVariableIsSet("CI")) {
        std::fprintf(stderr, "VELK_TEST_PG non impostato: il comando dei test deve avviare PostgreSQL\n");
        return 1;
    }
    std::fprintf(stderr, "nessun server PostgreSQL di prova (VELK_TEST_PG): misura saltata\n");
    return 77;
}

// Smoke wins over --home even when both are given; `error` is written only when a pointer is
// passed.
QString home(QString *error)
{
    if (benchOptions().smoke)
        return makeSmokeFolder(error);
    if (benchOptions().home.isEmpty()) {
        if (error)
            *error = QStringLiteral("indicare la cartella dei dati: --home CARTELLA (velk-cli generate) o --smoke");
        return {};
    }
    return QDir(benchOptions().home).absolutePath();
}

// `home()` is called without an error pointer, so a smoke generation that fails goes unreported
// here.
QString archivePath()
{
    return Paths::archiveFile(home());
}

QString servicePath()
{
    return Paths::serviceFile(home());
}

std::unique_ptr<ArchiveDb> openArchive(QString *error)
{
    if (home(error).isEmpty())
        return nullptr;
    return ArchiveDb::open(archivePath(), error);
}

bool generate(const QString &location, int patients, int years, QString *error)
{
    // The service database beside a file archive, or in a folder of its own.
    static QTemporaryDir serviceFolder;
    const QString servicePath = Database::isPostgresUrl(location)
                                    ? Paths::serviceFile(serviceFolder.path())
                                    : Paths::serviceFile(QFileInfo(location).absolutePath());
    auto service = QFile::exists(servicePath) ? ServiceDb::open(servicePath, error)
                                              : ServiceDb::create(servicePath, error);
    auto archive = service ? ArchiveDb::create(location, error) : nullptr;
    if (!archive)
        return false;
    GeneratorOptions options;
    options.patients = patients;
    options.years = years;
    options.today = kToday;
    // `doctorCode()` comes from the service database that was just opened or created.
    return ArchiveGenerator(*service, service->doctorCode()).write(*archive, options, error).has_value();
}

// The last argument of `compose` runs from 1 to 7, so counts that differ by a multiple of 7 share
// one id. For example, 7 and 14 both give 1, and switching between them deletes and rebuilds the
// patient.
QString patientWithReadings(ArchiveDb &archive, int readings, QString *error)
{
    // A patient the generator never makes ("LUNGO" is none of its names), with a tax code
    // of his own for each count of readings.
    const QString id = TaxCode::compose(QStringLiteral("BIANCHI"), QStringLiteral("LUNGO"), QDate(1940, 1, 1), false,
                                        QStringLiteral("H501"), readings % 7 + 1);
    Database &db = archive.database();
    // When the count already matches, nothing is written; any other count replaces both the
    // patient and all of his readings.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), {id}).toInt() == readings)
        return id;
    QSqlDatabase sql = db.db();
    sql.transaction();
    bool ok = db.exec(QStringLiteral("DELETE FROM rilievi WHERE id = ?"), {id}, error) &&
              db.exec(QStringLiteral("DELETE FROM clienti WHERE id = ?"), {id}, error) &&
              db.exec(QStringLiteral("INSERT INTO clienti (id, cognome, nome, completo, nascita, sesso, min, "
                                     "target, max, ace, status, telefono) VALUES (?, 'BIANCHI', 'LUNGO', "
                                     "'BIANCHI LUNGO', ?, 'M', 2, 2.5, 3, ?, ?, '0612345678')"),
                      {id, QDate(1940, 1, 1), false, true}, error);
    BatchInsert insert(sql, QStringLiteral("rilievi"),
                       {QStringLiteral("id"), QStringLiteral("data"), QStringLiteral("valore"),
                        QStringLiteral("dose_pre"), QStringLiteral("dose_new"), QStringLiteral("next_check"),
                        QStringLiteral("intervallo"), QStringLiteral("res_log_1"), QStringLiteral("res_num_1")});
    // Readings are 14 days apart and end 14 days before today. For readings = 3 the days are
    // today−42, −28 and −14, and the last reading's next check is today.
    const QDate first = kToday.addDays(-14 * readings);
    for (int k = 0; ok && k < readings; ++k) {
        const QDate day = first.addDays(14 * k);
        // (7k) % 25 runs from 0 to 24, so INR stays between 1.6 and 4.0. For example, k = 1 gives
        // 2.3 and k = 4 gives 28 % 25 = 3, so 1.9.
        const double inr = 1.6 + 0.1 * ((k * 7) % 25);
        ok = insert.add({id, day, inr, 30.0, 30.0, day.addDays(14), 14, false, 0.0}, error);
    }
    ok = ok && insert.flush(error);
    // Any failed step, including a failed commit, rolls the whole transaction back and yields an
    // empty id.
    if (!ok || !sql.commit()) {
        sql.rollback();
        return {};
    }
    return id;
}

bool PgScratch::create(const QString &server, const QString &prefix, int patients, int years, QString *error)
{
    QUrl url(server);
    url.setPath(QStringLiteral("/postgres"));
    m_admin = Database::openPostgres(url.toString(), error);
    // The process id in the name keeps parallel benchmark processes on the same server apart.
    m_name = QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid());
    if (!m_admin || !m_admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                                  "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                                       .arg(m_name),
                                   {}, error))
        return false;
    // The address is set only after CREATE DATABASE succeeds, so `drop` also removes a database
    // whose generation failed.
    url.setPath(QLatin1Char('/') + m_name);
    m_address = url.toString();
    return generate(m_address, patients, years, error);
}

void PgScratch::drop()
{
    // FORCE ends other sessions still connected to the database; the result of the drop is not
    // checked.
    if (m_admin && !m_address.isEmpty())
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    m_admin.reset();
    m_address.clear();
}

bool openWithPatient(int readings, std::unique_ptr<ArchiveDb> &archive, std::unique_ptr<BareSqlite> &bare,
                     QString &id, QString *error)
{
    archive = openArchive(error);
    if (!archive)
        return false;
    id = patientWithReadings(*archive, readings, error);
    bare = std::make_unique<BareSqlite>();
    // The bare handle is always constructed, but it is opened only when a patient id was obtained.
    return !id.isEmpty() && bare->open(archivePath(), error);
}

} // namespace BenchData
