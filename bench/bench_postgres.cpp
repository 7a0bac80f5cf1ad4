// 7. The search as you type and the loading of a patient with 300 readings on a
// PostgreSQL archive (the private server of the test command, $VELK_TEST_PG), against
// the same statements through the bare libpq C API.

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "Coverage.h"
#include "Database.h"
#include "PatientList.h"
#include "PatientLoader.h"
#include "SqlDialect.h"
#include "VelkWork.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

std::unique_ptr<ArchiveDb> g_archive;
PGconn *g_bare = nullptr;
QString g_id;

// "?" placeholders become $1, $2 ... (the statements have no "?" inside quotes).
QByteArray numbered(const QString &sql)
{
    QString out;
    int n = 0;
    for (QChar c : sql)
        out += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    return out.toUtf8();
}

// Runs a statement with text values and calls `row` for each row; false on failure.
bool bare(const QString &sql, const QVariantList &values, const std::function<void(PGresult *, int)> &row)
{
    QList<QByteArray> texts;
    std::vector<const char *> params;
    for (const QVariant &v : values)
        texts << (v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "true" : "false") : v.toString().toUtf8());
    for (const QByteArray &t : texts)
        params.push_back(t.constData());
    PGresult *r = PQexecParams(g_bare, numbered(sql).constData(), int(params.size()), nullptr, params.data(), nullptr,
                               nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok)
        for (int i = 0; i < PQntuples(r); ++i)
            row(r, i);
    PQclear(r);
    return ok;
}

QString text(PGresult *r, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

void searchVelk(benchmark::State &state)
{
    VelkWork::search(state, *g_archive);
}

void searchLibpq(benchmark::State &state)
{
    const PatientList::Statement s =
        PatientList::startingWithStatement(SqlDialect(SqlDialect::Kind::Postgres), VelkWork::typed().at(state.range(0) - 1));
    qsizetype rows = 0;
    for (auto _ : state) {
        QList<PatientListRow> list;
        if (!bare(s.sql, s.values, [&list](PGresult *r, int i) {
                list.append({text(r, i, 0), text(r, i, 1), QDate::fromString(text(r, i, 2), Qt::ISODate),
                             *PQgetvalue(r, i, 3) == 't'});
            }))
            state.SkipWithError(PQerrorMessage(g_bare));
        rows = list.size();
    }
    state.counters["rows"] = double(rows);
}

void loadVelk(benchmark::State &state)
{
    VelkWork::load(state, *g_archive, g_id);
}

void loadLibpq(benchmark::State &state)
{
    const QVariantList id = {g_id};
    for (auto _ : state) {
        float min = 0, max = 0;
        QStringList row;
        bool ok = bare(QStringLiteral("SELECT * FROM clienti WHERE id = ?"), id, [&](PGresult *r, int i) {
            for (int c = 0; c < PQnfields(r); ++c)
                row << text(r, i, c);
            min = text(r, i, 16).toFloat();
            max = text(r, i, 18).toFloat();
        });
        LastReading last;
        ok = ok && bare(QStringLiteral("SELECT dose_new, valore, data, res_log_1 FROM rilievi WHERE id = ? "
                                       "ORDER BY codice DESC LIMIT 1"),
                        id, [&](PGresult *r, int i) {
                            last = {text(r, i, 0).toDouble(), text(r, i, 1).toDouble(),
                                    QDate::fromString(text(r, i, 2), Qt::ISODate), *PQgetvalue(r, i, 3) == 't'};
                        });
        QList<CoverageReading> list;
        ok = ok && bare(QStringLiteral("SELECT data, valore FROM rilievi WHERE id = ? ORDER BY codice DESC"), id,
                        [&](PGresult *r, int i) {
                            const QDate d = QDate::fromString(text(r, i, 0), Qt::ISODate);
                            if (d.isValid())
                                list.append({d, text(r, i, 1).toFloat()});
                        });
        const std::optional<Coverage> coverage = check_copertura(list, min, max);
        QString event;
        ok = ok && bare(QStringLiteral("SELECT descr_breve, data_evento FROM eventi WHERE id_cliente = ? "
                                       "AND status = 'A' ORDER BY data_evento, rowid"),
                        id, [&](PGresult *r, int i) {
                            if (i == 0)
                                event = text(r, i, 0);
                        });
        if (!ok)
            state.SkipWithError(PQerrorMessage(g_bare));
        benchmark::DoNotOptimize(coverage);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString server = qEnvironmentVariable("VELK_TEST_PG");
    if (server.isEmpty())
        return BenchData::noPgServer();
    BenchData::PgScratch scratch;
    return runBenchmarks(argc, argv, [&](QString *error) {
        // An archive already made (VELK_BENCH_PG_ARCHIVE), or a new one on the server.
        QString address = qEnvironmentVariable("VELK_BENCH_PG_ARCHIVE");
        if (address.isEmpty() || benchOptions().smoke) {
            const bool smoke = benchOptions().smoke;
            if (!scratch.create(server, QStringLiteral("velk_bench"), smoke ? 300 : 50000, smoke ? 2 : 5,
                                error))
                return false;
            address = scratch.address();
        }
        g_archive = ArchiveDb::open(address, error);
        if (!g_archive)
            return false;
        g_id = BenchData::patientWithReadings(*g_archive, 300, error);
        g_bare = PQconnectdb(address.toUtf8().constData());
        if (g_id.isEmpty() || PQstatus(g_bare) != CONNECTION_OK) {
            if (error && g_bare)
                *error += QString::fromUtf8(PQerrorMessage(g_bare));
            return false;
        }
        iterations(benchmark::RegisterBenchmark("pg-search/velk", searchVelk)->DenseRange(1, 4)->Unit(benchmark::kMillisecond));
        iterations(benchmark::RegisterBenchmark("pg-search/libpq", searchLibpq)->DenseRange(1, 4)->Unit(benchmark::kMillisecond));
        iterations(benchmark::RegisterBenchmark("pg-load/velk", loadVelk)->Unit(benchmark::kMicrosecond));
        iterations(benchmark::RegisterBenchmark("pg-load/libpq", loadLibpq)->Unit(benchmark::kMicrosecond));
        return true;
    }, [&scratch] {
        PQfinish(g_bare);
        g_archive.reset();
        scratch.drop();
    });
}
