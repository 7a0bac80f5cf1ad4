// 11. The virtual clinic: a year of 10,000 virtual patients on warfarin managed by the
// factory model through Velk's calculation (`velk-cli simulate`'s work, the model
// policy), on every core. Beside it, the engine alone: the same number of calculations
// (one per control of the run) without the patients' PK/PD model, on one core.

#include "BenchMain.h"
#include "ClinicPolicies.h"
#include "VelkPolicy.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

std::shared_ptr<const ServiceSnapshot> g_factory;
double g_controls = 0;

ClinicSettings settings()
{
    ClinicSettings s;
    s.patients = benchOptions().smoke ? 40 : 10000;
    s.days = 365;
    s.seed = 1;
    return s;
}

void clinic(benchmark::State &state)
{
    QList<ClinicPolicy> policies = clinicPolicies(g_factory, nullptr, false);
    for (auto _ : state) {
        const auto figures = VirtualClinic(settings(), policies).run();
        if (!figures) {
            state.SkipWithError("stopped");
            break;
        }
        g_controls = figures->first().controlsPerPatientYear * settings().patients * settings().days / 365.0;
        state.counters["controls"] = g_controls;
        state.counters["ttr"] = figures->first().ttr;
    }
    state.SetItemsProcessed(state.iterations() * settings().patients);
}

void engineAlone(benchmark::State &state)
{
    // The controls of the clinic run, as calculations on typical inputs: INRs around the
    // range, a usual dose.
    static const double inrs[] = {1.4, 1.8, 2.2, 2.6, 3.1, 3.6, 4.2, 2.4};
    VelkPolicy policy(g_factory);
    const PatientTraits patient = PatientTraits::typical(72, Cyp2c9::S11, Vkorc1::GA);
    const long count = std::lround(g_controls > 0 ? g_controls : 1000);
    for (auto _ : state) {
        QDate day(2026, 1, 5);
        double previous = 2.5;
        for (long i = 0; i < count; ++i) {
            const double inr = inrs[i % 8];
            const DosingDecision d = policy.decide(ControlVisit{day, inr, previous, 35, &patient, 1});
            benchmark::DoNotOptimize(d.weeklyDose);
            previous = inr;
            day = day.addDays(1);
        }
    }
    state.counters["calculations"] = double(count);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        g_factory = ServiceSnapshot::read(QString(), error);
        if (!g_factory)
            return false;
        iterations(benchmark::RegisterBenchmark("clinic/velk", clinic)->Unit(benchmark::kSecond)->UseRealTime(), 1);
        iterations(benchmark::RegisterBenchmark("clinic/engine-alone", engineAlone)->Unit(benchmark::kSecond)
                       ->UseRealTime(), 1);
        return true;
    });
}
