// 10. The therapy statistics ("statistiche") of every active patient for one year, as the
// window frm_stat computes them (patients, events by patient and type, every reading once
// for the period's figures, the coverage over the whole history and the time in range),
// against one bare SQL aggregate reading every reading once (count, first and last date,
// mean INR and mean dose per patient) through the bare sqlite3 C API.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "BenchSqlite.h"
#include "VelkWork.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<ArchiveDb> g_archive;
std::unique_ptr<BareSqlite> g_bare;
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);
const QDate kToday(2026, 3, 2);

struct Aggregate {
    QString id;
    int count = 0;
    QDate first;
    QDate last;
    double meanInr = 0;
    double meanDose = 0;
};

void sqlite(benchmark::State &state)
{
    qsizetype patients = 0;
    for (auto _ : state) {
        QList<Aggregate> rows;
        const bool ok =
            g_bare->query(QStringLiteral("SELECT id, COUNT(*), MIN(data), MAX(data), AVG(valore), "
                                         "AVG(dose_pre) FROM rilievi GROUP BY id"),
                          {}, [&rows](sqlite3_stmt *s) {
                              rows.append({BareSqlite::text(s, 0), sqlite3_column_int(s, 1),
                                           BareSqlite::date(s, 2), BareSqlite::date(s, 3),
                                           sqlite3_column_double(s, 4), sqlite3_column_double(s, 5)});
                          });
        if (!ok) {
            state.SkipWithError(qPrintable(g_bare->error()));
            return;
        }
        patients = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["patients"] = double(patients);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(
        argc, argv,
        [](QString *error) {
            g_archive = BenchData::openArchive(error);
            if (!g_archive)
                return false;
            g_bare = std::make_unique<BareSqlite>();
            if (!g_bare->open(BenchData::archivePath(), error))
                return false;
            iterations(benchmark::RegisterBenchmark("stats/velk",
                                                    [](benchmark::State &s) {
                                                        VelkWork::statistics(s, g_archive->database(), kFrom,
                                                                             kTo, kToday);
                                                    })
                           ->Unit(benchmark::kMillisecond),
                       3);
            iterations(benchmark::RegisterBenchmark("stats/sqlite3", sqlite)->Unit(benchmark::kMillisecond),
                       3);
            return true;
        },
        [] {
            // Closed while Qt is still up.
            g_bare.reset();
            g_archive.reset();
        });
}
