#include "VelkWork.h"

#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "Coverage.h"
#include "PatientList.h"
#include "PatientListModel.h"
#include "PatientLoader.h"
#include "TherapyStatistics.h"

#include <benchmark/benchmark.h>

namespace VelkWork {

const QStringList &typed()
{
    static const QStringList letters = {QStringLiteral("M"), QStringLiteral("MA"), QStringLiteral("MAR"),
                                        QStringLiteral("MARI")};
    return letters;
}

void search(benchmark::State &state, ArchiveDb &archive)
{
    const QString letters = typed().at(state.range(0) - 1);
    PatientListModel model;
    for (auto _ : state) {
        QString error;
        model.setRows(PatientList(archive).startingWith(letters, &error));
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = model.rowCount();
}

void load(benchmark::State &state, ArchiveDb &archive, const QString &id)
{
    int readings = 0;
    for (auto _ : state) {
        const std::optional<LoadedPatient> p = PatientLoader(archive).load(id);
        if (!p || !p->lastReading) {
            state.SkipWithError("patient not loaded");
            break;
        }
        const QList<CoverageReading> list = readCoverageReadings(archive.database(), id);
        const std::optional<Coverage> coverage = check_copertura(list, p->min, p->max);
        const std::optional<QString> event = AdverseEvents::controlla_eventi(archive.database(), id);
        benchmark::DoNotOptimize(coverage);
        benchmark::DoNotOptimize(event);
        readings = int(list.size());
    }
    state.counters["readings"] = readings;
}

void statistics(benchmark::State &state, Database &archive, const QDate &from, const QDate &to,
                const QDate &today)
{
    qsizetype patients = 0;
    for (auto _ : state) {
        QString error;
        const auto rows = TherapyStatistics::compute(archive, from, to, today, {}, &error);
        if (!rows) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        patients = rows->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["patients"] = double(patients);
}

} // namespace VelkWork
