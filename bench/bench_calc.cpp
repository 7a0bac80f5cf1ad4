// 3. Calculations per second: the main window's calculation (brain, then tr_dose with
// the report text) with every window answered as a doctor accepting the proposals and
// the questions answered by the scripted prompter. Velk reads the distribution tables
// from the service database as the main window does; the baseline is the same
// calculation with the tables already in memory, so the ratio is the cost of the
// table reads.

#include "BenchData.h"
#include "BenchMain.h"
#include "CalcDialogs.h"
#include "CalcState.h"
#include "Clock.h"
#include "DistributionTables.h"
#include "DoseEngine.h"
#include "DoseModel.h"
#include "EngineConfig.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"

#include <benchmark/benchmark.h>

namespace {

struct Case {
    const char *name;
    DrugKind drug;
    const char *dose, *previous, *last;
};

// In range, out of range, acenocoumarol, an INR that calls for vitamin K.
const Case kCases[] = {{"warfarin-in-range", DrugKind::Warfarin, "35", "2.4", "2.6"},
                       {"warfarin-low", DrugKind::Warfarin, "30", "2.1", "1.6"},
                       {"acenocoumarol", DrugKind::Acenocoumarol, "14", "2.8", "3.6"},
                       {"warfarin-inr-6", DrugKind::Warfarin, "40", "3.1", "6.2"}};

std::unique_ptr<ServiceDb> g_service;
DoseModel g_model;
EngineConfig g_config;
CsvDistributionTables g_memoryTables;

void calculate(benchmark::State &state, DistributionTableSource &tables)
{
    const Case &c = kCases[state.range(0)];
    FixedClock clock(QDate(2026, 3, 2));
    AcceptingDialogs dialogs;
    ScriptedPrompter prompter;
    prompter.setDefaultAnswer(PromptAnswer::Yes);
    CalcState calc;
    DoseEngine engine(calc, g_model, g_config, EngineServices{&prompter, &tables, &clock, nullptr, nullptr},
                      dialogs.all());
    CalcInputs in;
    in.dose = QString::fromLatin1(c.dose);
    in.previous_inr = QString::fromLatin1(c.previous);
    in.last_inr = QString::fromLatin1(c.last);
    in.age = QStringLiteral("74");
    in.target = QStringLiteral("2.5");
    in.name = QStringLiteral("ROSSI MARIO");
    in.patient.loaded = true;
    qsizetype reportLength = 0;
    for (auto _ : state) {
        calc.reset(clock.today(), false, 0);
        calc.drug = c.drug;
        calc.range_min = 2;
        calc.range_max = 3;
        const BrainOutcome outcome = engine.brain(in);
        if (!outcome.report_ready) {
            state.SkipWithError("no report");
            break;
        }
        reportLength = engine.report().text().size();
        benchmark::DoNotOptimize(reportLength);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(c.name);
    state.counters["report_chars"] = double(reportLength);
}

void velk(benchmark::State &state)
{
    SqlDistributionTables tables(g_service->db());
    calculate(state, tables);
}

void memory(benchmark::State &state)
{
    calculate(state, g_memoryTables);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        if (BenchData::home(error).isEmpty())
            return false;
        g_service = ServiceDb::open(BenchData::servicePath(), error);
        if (!g_service || !g_model.carica_modello(g_service->db(), error) ||
            !g_memoryTables.loadFolder(QStringLiteral(":/factory"), error))
            return false;
        g_config = EngineConfig::fromServiceDb(*g_service);
        const int cases = int(std::size(kCases)) - 1;
        iterations(benchmark::RegisterBenchmark("calc/velk", velk)->DenseRange(0, cases)->Unit(benchmark::kMicrosecond));
        iterations(benchmark::RegisterBenchmark("calc/tables-in-memory", memory)->DenseRange(0, cases)
            ->Unit(benchmark::kMicrosecond));
        return true;
    }, [] {
        g_service.reset();
    });
}
