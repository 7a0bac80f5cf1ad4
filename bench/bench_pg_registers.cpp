// 13. The registers over the whole archive on PostgreSQL: the therapy statistics of a year,
// the centre report of a year and the patients to recall, as the windows compute them,
// against the same work written by hand in SQL through the bare libpq C API on the same
// server.
//
// The baselines: for the statistics the aggregate over every reading that the SQLite
// benchmark uses (count, first and last date, mean INR and mean dose per patient), and,
// since the coverage and the time in range are counted day by day along each pair of
// readings in double precision (arithmetic no SQL aggregate reproduces), also every
// reading once in patient and date order, the rows those counts need, and the same figures
// computed on the server by one hand-written statement (kStatisticsBySql); for the centre
// report the statement of the report (readings of the year with their patients, by
// patient and latest first) with every row read, and the same rows with each visit's
// element written by the server (kCentreVisitsBySql); for the patients to recall each
// active patient's latest reading (DISTINCT ON) with the control date passed.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "CentreReport.h"
#include "Database.h"
#include "OverduePatients.h"
#include "VelkWork.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

std::unique_ptr<ArchiveDb> g_archive;
PGconn *g_bare = nullptr;
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);
const QDate kToday(2026, 3, 2);

// Runs `sql` and reads every value of every row; the number of rows, or -1.
qint64 bareRows(const char *sql)
{
    PGresult *r = PQexec(g_bare, sql);
    qint64 rows = -1;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        rows = PQntuples(r);
        qint64 bytes = 0;
        for (int i = 0; i < PQntuples(r); ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                bytes += PQgetlength(r, i, c) + (*PQgetvalue(r, i, c) != 0);
        benchmark::DoNotOptimize(bytes);
    }
    PQclear(r);
    return rows;
}

void bare(benchmark::State &state, const char *sql)
{
    qint64 rows = 0;
    for (auto _ : state) {
        rows = bareRows(sql);
        if (rows < 0) {
            state.SkipWithError(PQerrorMessage(g_bare));
            return;
        }
    }
    state.counters["rows"] = double(rows);
}

// The statistics' figures for each active patient written by hand as one set-based
// statement: the period's count, first and last day, mean and deviation of the INR, mean
// dose; the coverage and the days above the range over all of the patient's readings and
// the time in range over the period's, each pair of neighbouring readings (LAG) giving the
// share of its days that a straight line between the two INRs spends at or above the
// minimum, above the maximum, in the range; the events by type. The shares are the closed
// forms of those lines, not the program's day-by-day counts, so the coverage and the days
// above the range differ by a few points; the work asked of the server is the same.
const char *const kStatisticsBySql =
    "SELECT c.id, c.cognome, c.nome, c.nascita, c.sesso, c.ace, s.n, s.first_day, s.last_day, "
    "s.mean_inr, s.sd_inr, s.mean_dose, s.coverage, s.over_range, s.ttr, e.isc, e.emo, e.other "
    "FROM clienti c LEFT JOIN ("
    " SELECT id, COUNT(*) FILTER (WHERE inperiod) AS n, MIN(data) FILTER (WHERE inperiod) AS first_day,"
    "  MAX(data) FILTER (WHERE inperiod) AS last_day, AVG(valore) FILTER (WHERE inperiod) AS mean_inr,"
    "  STDDEV_SAMP(valore) FILTER (WHERE inperiod) AS sd_inr,"
    "  AVG(dose_pre) FILTER (WHERE inperiod) AS mean_dose,"
    "  100 * SUM(len * above_min) / NULLIF(MAX(data) - MIN(data), 0) AS coverage,"
    "  100 * SUM(len * above_max) / NULLIF(MAX(data) - MIN(data), 0) AS over_range,"
    "  100 * SUM(len * in_range) FILTER (WHERE inperiod AND pdata >= '2025-01-01')"
    "   / NULLIF(SUM(len) FILTER (WHERE inperiod AND pdata >= '2025-01-01'), 0) AS ttr"
    " FROM (SELECT p.*, p.data BETWEEN '2025-01-01' AND '2025-12-31' AS inperiod,"
    "   COALESCE(p.data - p.pdata, 0) AS len,"
    "   CASE WHEN p.lo >= p.min THEN 1.0 WHEN p.hi < p.min OR p.hi = p.lo THEN 0.0"
    "    ELSE (p.hi - p.min) / (p.hi - p.lo) END AS above_min,"
    "   CASE WHEN p.lo > p.max THEN 1.0 WHEN p.hi <= p.max OR p.hi = p.lo THEN 0.0"
    "    ELSE (p.hi - p.max) / (p.hi - p.lo) END AS above_max,"
    "   CASE WHEN p.hi = p.lo THEN CASE WHEN p.lo BETWEEN p.min AND p.max THEN 1.0 ELSE 0.0 END"
    "    ELSE GREATEST(0, LEAST(p.hi, p.max) - GREATEST(p.lo, p.min)) / (p.hi - p.lo) END AS in_range"
    "  FROM (SELECT r.id, r.data, r.valore, r.dose_pre, LAG(r.data) OVER w AS pdata,"
    "    LEAST(r.valore, LAG(r.valore) OVER w) AS lo, GREATEST(r.valore, LAG(r.valore) OVER w) AS hi,"
    "    k.min, k.max FROM rilievi r JOIN clienti k ON k.id = r.id"
    "   WHERE r.valore IS NOT NULL AND k.status"
    "   WINDOW w AS (PARTITION BY r.id ORDER BY r.data, r.codice)) p) q"
    " GROUP BY id) s ON s.id = c.id "
    "LEFT JOIN (SELECT id_cliente, COUNT(*) FILTER (WHERE tipo_evento = 'ISC') AS isc,"
    " COUNT(*) FILTER (WHERE tipo_evento = 'EMO') AS emo,"
    " COUNT(*) FILTER (WHERE tipo_evento IN ('IND', 'ALT')) AS other FROM eventi GROUP BY id_cliente) e"
    " ON e.id_cliente = c.id "
    "WHERE c.status ORDER BY c.cognome, c.nome, c.id";

// The centre report's visits written by the server by hand: each reading of the year with
// an INR, by patient and latest first, as its "<visita>" element (dates, INR and weekly
// dose rounded to two places, the drug), beside its patient's columns.
const char *const kCentreVisitsBySql =
    "SELECT r.id, c.nascita, c.sesso, c.res_num_2, c.res_nun_3, c.diagnosi, c.min, c.max, c.target, "
    "E'\\t\\t\\t<visita>\\r\\n\\t\\t\\t\\t<datacontr>' || to_char(r.data, 'YYYY-MM-DD') || "
    "E'</datacontr>\\r\\n\\t\\t\\t\\t<inrcontr>' || trim_scale(round(r.valore::numeric, 2)) || "
    "E'</inrcontr>\\r\\n\\t\\t\\t\\t<farmaco>' || CASE WHEN c.ace THEN 'SIN' ELSE 'COU' END || "
    "E'</farmaco>\\r\\n\\t\\t\\t\\t<dosesett>' || trim_scale(round(r.dose_new::numeric, 2)) || "
    "E'</dosesett>\\r\\n' || COALESCE(E'\\t\\t\\t\\t<datanext>' || to_char(r.next_check, 'YYYY-MM-DD') || "
    "E'</datanext>\\r\\n', E'\\t\\t\\t\\t<datanext/>\\r\\n') || E'\\t\\t\\t</visita>\\r\\n' "
    "FROM rilievi r INNER JOIN clienti c ON c.id = r.id WHERE r.data >= '2025-01-01' "
    "AND r.data <= '2025-12-31' AND r.valore IS NOT NULL ORDER BY r.id, r.data DESC, r.codice DESC";

void centreVelk(benchmark::State &state)
{
    qsizetype size = 0;
    for (auto _ : state) {
        int number = 101;
        QString error;
        const auto document = CentreReport::build(
            g_archive->database(),
            {QStringLiteral("Ambulatorio"), QStringLiteral("123"), QStringLiteral("Velk"), kFrom, kTo},
            number, &error);
        if (!document) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        size = document->size();
    }
    state.counters["chars"] = double(size);
}

void overdueVelk(benchmark::State &state)
{
    qsizetype patients = 0;
    for (auto _ : state) {
        QString error;
        const auto list = OverduePatients::list(g_archive->database(), kToday, 0, &error);
        if (!list) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        patients = list->size();
    }
    state.counters["rows"] = double(patients);
}

} // namespace

int main(int argc, char **argv)
{
    const QString server = qEnvironmentVariable("VELK_TEST_PG");
    QString address = qEnvironmentVariable("VELK_BENCH_PG_ARCHIVE");
    const bool smoke = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--smoke") == 0)
                return true;
        return false;
    }();
    if ((address.isEmpty() || smoke) && server.isEmpty())
        return BenchData::noPgServer();
    BenchData::PgScratch scratch;
    return runBenchmarks(
        argc, argv,
        [&](QString *error) {
            // An archive already made (VELK_BENCH_PG_ARCHIVE), or a new one on the server.
            if (address.isEmpty() || benchOptions().smoke) {
                const bool small = benchOptions().smoke;
                if (!scratch.create(server, QStringLiteral("velk_bench_reg"), small ? 300 : 50000,
                                    small ? 2 : 5, error))
                    return false;
                address = scratch.address();
            }
            g_archive = ArchiveDb::open(address, error);
            if (!g_archive)
                return false;
            g_bare = PQconnectdb(address.toUtf8().constData());
            if (PQstatus(g_bare) != CONNECTION_OK) {
                if (error)
                    *error = QString::fromUtf8(PQerrorMessage(g_bare));
                return false;
            }
            auto ms = benchmark::kMillisecond;
            iterations(benchmark::RegisterBenchmark("pg-stats/velk",
                                                    [](benchmark::State &s) {
                                                        VelkWork::statistics(s, g_archive->database(), kFrom,
                                                                             kTo, kToday);
                                                    })
                           ->Unit(ms),
                       3);
            iterations(benchmark::RegisterBenchmark("pg-stats/aggregate",
                                                    [](benchmark::State &s) {
                                                        bare(s, "SELECT id, COUNT(*), MIN(data), MAX(data), "
                                                                "AVG(valore), AVG(dose_pre) FROM rilievi "
                                                                "WHERE valore IS NOT NULL GROUP BY id");
                                                    })
                           ->Unit(ms),
                       3);
            iterations(benchmark::RegisterBenchmark(
                           "pg-stats/readings",
                           [](benchmark::State &s) {
                               bare(s, "SELECT id, data, valore, dose_pre FROM rilievi "
                                       "WHERE valore IS NOT NULL ORDER BY id, data, codice");
                           })
                           ->Unit(ms),
                       3);
            iterations(benchmark::RegisterBenchmark("pg-stats/figures-sql",
                                                    [](benchmark::State &s) { bare(s, kStatisticsBySql); })
                           ->Unit(ms),
                       3);
            iterations(benchmark::RegisterBenchmark("pg-centre/velk", centreVelk)->Unit(ms), 3);
            iterations(
                benchmark::RegisterBenchmark(
                    "pg-centre/libpq",
                    [](benchmark::State &s) {
                        bare(
                            s,
                            "SELECT r.id, r.data, r.valore, r.dose_new, r.next_check, c.nascita, c.sesso, "
                            "c.res_num_2, c.res_nun_3, c.diagnosi, c.min, c.max, c.target, c.ace "
                            "FROM rilievi r INNER JOIN clienti c ON c.id = r.id WHERE r.data >= '2025-01-01' "
                            "AND r.data <= '2025-12-31' AND r.valore IS NOT NULL "
                            "ORDER BY r.id, r.data DESC, r.codice DESC");
                    })
                    ->Unit(ms),
                3);
            iterations(benchmark::RegisterBenchmark("pg-centre/visits-sql",
                                                    [](benchmark::State &s) { bare(s, kCentreVisitsBySql); })
                           ->Unit(ms),
                       3);
            iterations(benchmark::RegisterBenchmark("pg-overdue/velk", overdueVelk)->Unit(ms), 3);
            iterations(benchmark::RegisterBenchmark(
                           "pg-overdue/libpq",
                           [](benchmark::State &s) {
                               bare(s,
                                    "SELECT c.id, c.cognome, c.nome, c.telefono, c.cellulare, c.ace, l.data, "
                                    "l.valore, l.next_check FROM (SELECT DISTINCT ON (id) id, data, valore, "
                                    "next_check FROM rilievi WHERE valore IS NOT NULL "
                                    "ORDER BY id, data DESC, codice DESC) l JOIN clienti c ON c.id = l.id "
                                    "WHERE c.status AND l.next_check <= '2026-03-02' "
                                    "ORDER BY l.next_check, c.cognome, c.nome, c.id");
                           })
                           ->Unit(ms),
                       3);
            return true;
        },
        [&scratch] {
            PQfinish(g_bare);
            g_archive.reset();
            scratch.drop();
        });
}
