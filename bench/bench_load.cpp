// 2. Loading a patient with 300 readings as the main window does (carica_cliente: the
// patient row, the last reading, the coverage over every reading, the open adverse
// events), against the same queries through the bare sqlite3 C API with the same
// coverage arithmetic.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "BenchSqlite.h"
#include "Coverage.h"
#include "PatientLoader.h"
#include "VelkWork.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<ArchiveDb> g_archive;
std::unique_ptr<BareSqlite> g_bare;
QString g_id;

void velk(benchmark::State &state)
{
    VelkWork::load(state, *g_archive, g_id);
}

void sqlite(benchmark::State &state)
{
    const QVariantList id = {g_id};
    int readings = 0;
    for (auto _ : state) {
        float min = 0, max = 0;
        QStringList row;
        bool ok = g_bare->query(QStringLiteral("SELECT * FROM clienti WHERE id = ?"), id, [&](sqlite3_stmt *s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row << BareSqlite::text(s, c);
            min = float(sqlite3_column_double(s, 16));
            max = float(sqlite3_column_double(s, 18));
        });
        LastReading last;
        ok = ok && g_bare->query(QStringLiteral("SELECT dose_new, valore, data, res_log_1 FROM rilievi WHERE id = ? "
                                                "ORDER BY codice DESC LIMIT 1"),
                                 id, [&](sqlite3_stmt *s) {
                                     last = {sqlite3_column_double(s, 0), sqlite3_column_double(s, 1),
                                             BareSqlite::date(s, 2), sqlite3_column_int(s, 3) != 0};
                                 });
        QList<CoverageReading> list;
        ok = ok && g_bare->query(QStringLiteral("SELECT data, valore FROM rilievi WHERE id = ? ORDER BY codice DESC"),
                                 id, [&](sqlite3_stmt *s) {
                                     const QDate d = BareSqlite::date(s, 0);
                                     if (d.isValid())
                                         list.append({d, float(sqlite3_column_double(s, 1))});
                                 });
        const std::optional<Coverage> coverage = check_copertura(list, min, max);
        QString event;
        ok = ok && g_bare->query(QStringLiteral("SELECT descr_breve, data_evento FROM eventi WHERE id_cliente = ? "
                                                "AND status = 'A' ORDER BY data_evento, rowid"),
                                 id, [&](sqlite3_stmt *s) {
                                     if (event.isEmpty())
                                         event = BareSqlite::text(s, 0);
                                 });
        if (!ok)
            state.SkipWithError(qPrintable(g_bare->error()));
        benchmark::DoNotOptimize(coverage);
        benchmark::DoNotOptimize(row);
        readings = int(list.size());
    }
    state.counters["readings"] = readings;
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        if (!BenchData::openWithPatient(300, g_archive, g_bare, g_id, error))
            return false;
        iterations(benchmark::RegisterBenchmark("load/velk", velk)->Unit(benchmark::kMicrosecond));
        iterations(benchmark::RegisterBenchmark("load/sqlite3", sqlite)->Unit(benchmark::kMicrosecond));
        return true;
    }, [] {
        g_archive.reset();
        g_bare.reset();
    });
}
