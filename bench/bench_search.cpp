// 1. Search as you type: the patient list's query and filling the list model, for one
// to four letters, against the same query through the bare sqlite3 C API; and the list
// of the active patients the window fills at start and at every activation.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "BenchSqlite.h"
#include "PatientList.h"
#include "PatientListModel.h"
#include "SqlDialect.h"
#include "VelkWork.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<ArchiveDb> g_archive;
std::unique_ptr<BareSqlite> g_bare;

void velk(benchmark::State &state)
{
    VelkWork::search(state, *g_archive);
}

void sqlite(benchmark::State &state)
{
    const PatientList::Statement statement =
        PatientList::startingWithStatement(SqlDialect(SqlDialect::Kind::Sqlite), VelkWork::typed().at(state.range(0) - 1));
    qsizetype rows = 0;
    for (auto _ : state) {
        QList<PatientListRow> list;
        const bool ok = g_bare->query(statement.sql, statement.values, [&list](sqlite3_stmt *s) {
            list.append({BareSqlite::text(s, 0), BareSqlite::text(s, 1), BareSqlite::date(s, 2),
                         sqlite3_column_int(s, 3) != 0});
        });
        if (!ok)
            state.SkipWithError(qPrintable(g_bare->error()));
        rows = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = double(rows);
}

// The list of the active patients the window shows at every activation.
void activeVelk(benchmark::State &state)
{
    PatientListModel model;
    for (auto _ : state)
        model.setRows(PatientList(*g_archive).active());
    state.counters["rows"] = model.rowCount();
}

void activeSqlite(benchmark::State &state)
{
    // The statement Velk runs once every name has its stored folding (the benchmark's
    // archive, opened by Velk, has them all): the order of the index clienti_lista.
    const PatientList::Statement statement =
        PatientList::listInIndexOrder(QStringLiteral(" WHERE status <> ?"), {false});
    qsizetype rows = 0;
    for (auto _ : state) {
        QList<PatientListRow> list;
        if (!g_bare->query(statement.sql, statement.values, [&list](sqlite3_stmt *s) {
                list.append({BareSqlite::text(s, 0), BareSqlite::text(s, 1), BareSqlite::date(s, 2),
                             sqlite3_column_int(s, 3) != 0});
            }))
            state.SkipWithError(qPrintable(g_bare->error()));
        rows = list.size();
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        g_archive = BenchData::openArchive(error);
        if (!g_archive)
            return false;
        g_bare = std::make_unique<BareSqlite>();
        if (!g_bare->open(BenchData::archivePath(), error))
            return false;
        iterations(benchmark::RegisterBenchmark("search/velk", velk)->DenseRange(1, 4)->Unit(benchmark::kMillisecond));
        iterations(benchmark::RegisterBenchmark("search/sqlite3", sqlite)->DenseRange(1, 4)->Unit(benchmark::kMillisecond));
        iterations(benchmark::RegisterBenchmark("active-list/velk", activeVelk)->Unit(benchmark::kMillisecond));
        iterations(benchmark::RegisterBenchmark("active-list/sqlite3", activeSqlite)->Unit(benchmark::kMillisecond));
        return true;
    }, [] {
        g_archive.reset();
        g_bare.reset();
    });
}
