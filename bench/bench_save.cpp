// 4. Saving a reading (salva_rilievo: the patient row and the new reading in one
// transaction) on the large archive, against the same two statements in one
// transaction through the bare sqlite3 C API.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "BenchSqlite.h"
#include "ReadingSaver.h"

#include <benchmark/benchmark.h>

namespace {

// Set once in main's setup by BenchData::openWithPatient and released in its teardown; both
// benchmarks save into the same archive for the same patient g_id.
std::unique_ptr<ArchiveDb> g_archive;
std::unique_ptr<BareSqlite> g_bare;
QString g_id;

// Built once before each timed loop, so every iteration saves identical values: the same patient,
// date, doses and report.
NewReading reading()
{
    NewReading r;
    r.patientId = g_id;
    r.date = QDate(2026, 3, 2);
    r.lastInr = 2.7f;
    r.currentDose = 30;
    r.newDose = 30;
    r.interval = 28;
    r.nextCheck = QDate(2026, 3, 30);
    r.reportRtf = QStringLiteral("{\\rtf1\\ansi prossimo controllo: 30/03/2026\\par}");
    r.patientReport = r.reportRtf;
    r.doctorCode = QStringLiteral("BENCH001");
    return r;
}

void velk(benchmark::State &state)
{
    const NewReading r = reading();
    for (auto _ : state) {
        const SavedReading saved = salva_rilievo(*g_archive, r);
        if (!saved.ok)
            state.SkipWithError(qPrintable(saved.error));
    }
}

void sqlite(benchmark::State &state)
{
    const NewReading r = reading();
    for (auto _ : state) {
        // The bare path mirrors salva_rilievo by hand: BEGIN, update the patient row, insert the
        // reading, COMMIT. The && chain stops at the first failing step.
        const bool ok =
            g_bare->exec("BEGIN") &&
            g_bare->query(QStringLiteral("UPDATE clienti SET last_check = ?, last_inr = ?, status = ?, referto = ?, "
                                         "res_txt_1 = CASE WHEN res_txt_1 IS NULL OR res_txt_1 = '' THEN ? ELSE "
                                         "res_txt_1 END WHERE id = ?"),
                          {r.date, 2.7, true, r.patientReport, r.doctorCode, r.patientId}, {}) &&
            g_bare->query(QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_pre, dose_new, next_check, "
                                         "intervallo, referto, res_log_1, res_num_1, res_txt_1) VALUES (?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?, ?, ?)"),
                          {r.patientId, r.date, 2.7, 30.0, 30.0, r.nextCheck, 28, r.reportRtf, false, 0.0,
                           QVariant()},
                          {}) &&
            g_bare->exec("COMMIT");
        if (!ok) {
            // Closes a transaction left open by a failed step, so the next iteration's BEGIN does
            // not fail on a transaction already in progress.
            g_bare->exec("ROLLBACK");
            state.SkipWithError(qPrintable(g_bare->error()));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        // If the archive or patient cannot be prepared, setup returns false with `error` filled,
        // and no benchmark is registered.
        if (!BenchData::openWithPatient(300, g_archive, g_bare, g_id, error))
            return false;
        // Both benchmarks get the same count of 50 passed to iterations(), so the two sides are
        // run alike.
        iterations(benchmark::RegisterBenchmark("save/velk", velk)->Unit(benchmark::kMillisecond), 50);
        iterations(benchmark::RegisterBenchmark("save/sqlite3", sqlite)->Unit(benchmark::kMillisecond), 50);
        return true;
    }, [] {
        // Teardown drops both connections after the benchmarks have run.
        g_archive.reset();
        g_bare.reset();
    });
}
