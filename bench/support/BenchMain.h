#pragma once

#include <QString>
#include <functional>

/// What every Velk benchmark takes before Google Benchmark's own options.
struct BenchOptions {
    /// The data folder to measure, made by `velk-cli generate` (--home DIR, or
    /// $VELK_BENCH_HOME). Empty with --smoke.
    QString home;
    /// --smoke: a small archive made for the run and one iteration of everything, so
    /// that the build's tests keep the benchmarks working. No figure means anything then.
    bool smoke = false;
};

/// The options of this run.
const BenchOptions &benchOptions();
/// Sets them, for a benchmark that reads its command line itself.
void setBenchOptions(const BenchOptions &options);

/// Reads the options, calls `registerBenchmarks`, runs the benchmarks and prints, after
/// Google Benchmark's table, each Velk figure beside its baseline with their ratio.
/// Benchmarks are named "topic/side[/argument]": side "velk" is Velk, any other side is
/// a baseline of the same topic. `cleanUp`, when given, runs at the end while Qt is still
/// up. Returns the process's exit status.
int runBenchmarks(int argc, char **argv, const std::function<bool(QString *error)> &registerBenchmarks,
                  const std::function<void()> &cleanUp = {});

namespace benchmark::internal {
class Benchmark;
}

/// In smoke runs one iteration; otherwise `iterations`, or as many as Google Benchmark
/// decides when 0. Returns `b`.
benchmark::internal::Benchmark *iterations(benchmark::internal::Benchmark *b, int iterations = 0);
