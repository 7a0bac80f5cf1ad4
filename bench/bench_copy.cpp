// 5. The archive copy ("trasferisci su archivio remoto" into an empty archive): every
// patient and reading of the large archive, against ATTACH + INSERT ... SELECT of the
// same rows in the sqlite3 shell. Both write into a new, empty archive made by Velk.

#include "ArchiveCopy.h"
#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"

#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<ArchiveDb> g_source;
QTemporaryDir g_folder;

QString newTarget(benchmark::State &state)
{
    const QString path = g_folder.filePath(QStringLiteral("target.db"));
    QFile::remove(path);
    if (!ArchiveDb::create(path))
        state.SkipWithError("target archive not created");
    return path;
}

QString columns(const QString &table, const QString &skip = {})
{
    const QSqlRecord record = g_source->db().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i) != skip)
            names << record.fieldName(i);
    return names.join(QStringLiteral(", "));
}

void velk(benchmark::State &state)
{
    ArchiveCopy::Counts counts;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = newTarget(state);
        auto target = ArchiveDb::open(path);
        state.ResumeTiming();
        QString error;
        const std::optional<ArchiveCopy::Counts> copied = ArchiveCopy::copy(*g_source, *target, std::nullopt, &error);
        if (!copied)
            state.SkipWithError(qPrintable(error));
        else
            counts = *copied;
    }
    state.counters["patients"] = counts.patients;
    state.counters["readings"] = counts.readings;
}

void shell(benchmark::State &state)
{
    // The source's path is one of ours; quotes are doubled all the same.
    QString source = BenchData::archivePath();
    source.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString patients = columns(QStringLiteral("clienti"));
    const QString readings = columns(QStringLiteral("rilievi"), QStringLiteral("codice"));
    const QString script =
        QStringLiteral("ATTACH '%1' AS src;\nBEGIN;\n"
                       "INSERT INTO main.clienti (%2) SELECT %2 FROM src.clienti "
                       "WHERE id <> '' AND id NOT IN (SELECT id FROM main.clienti);\n"
                       "INSERT INTO main.rilievi (%3) SELECT %3 FROM src.rilievi ORDER BY codice;\n"
                       "COMMIT;\n")
            .arg(source, patients, readings);
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = newTarget(state);
        state.ResumeTiming();
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {path});
        sqlite.write(script.toUtf8());
        sqlite.closeWriteChannel();
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            state.SkipWithError(qPrintable(QString::fromUtf8(sqlite.readAllStandardError())));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        g_source = BenchData::openArchive(error);
        if (!g_source)
            return false;
        iterations(benchmark::RegisterBenchmark("copy/velk", velk)->Unit(benchmark::kSecond), 3);
        iterations(benchmark::RegisterBenchmark("copy/sqlite3-shell", shell)->Unit(benchmark::kSecond), 3);
        return true;
    }, [] {
        g_source.reset();
    });
}
