/*
 * Runs a benchmark program. `runBenchmarks` strips the program's own options (--smoke, --home)
 * from the command line and passes the rest to Google Benchmark. It makes a QCoreApplication when
 * none exists, lets the caller register benchmarks and runs them through `RatioReporter`.
 * `cleanUp` runs after `benchmark::Shutdown` while the application object is still alive. The
 * reporter records each run's real time per iteration under its topic and side. At the end it
 * prints Velk's figure against each baseline of the same topic. `iterations` reads the stored
 * options to force a single iteration in smoke runs.
 */
#include "BenchMain.h"

#include <QCoreApplication>
#include <QMap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

BenchOptions g_options;

// Google Benchmark's table, then the ratio of each Velk figure to its baselines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the figures go into files
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Any run with an error marks the whole program as failed, including one skipped with
            // SkipWithError.
            m_failed = m_failed || run.error_occurred;
            // Only plain iteration runs are kept; aggregates such as means over repetitions are
            // ignored.
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // For example, "startup/empty-archive/iterations:5" gives side "empty-archive" and
            // topic "startup". "x/velk/100/iterations:3" gives side "velk" and topic "x/100", so
            // Velk and its baselines share a key.
            const QStringList parts = QString::fromStdString(run.benchmark_name()).split(QLatin1Char('/'));
            if (parts.size() < 2)
                continue;
            QStringList topic = parts;
            const QString side = topic.takeAt(1);
            topic.removeIf([](const QString &p) { return p.startsWith(QLatin1String("iterations:")); });
            // A later run with the same topic and side overwrites the earlier figure.
            m_seconds[topic.join(QLatin1Char('/'))][side] = run.real_accumulated_time / double(run.iterations);
        }
    }

    bool failed() const { return m_failed; }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nVelk / baseline (real time per iteration):\n");
        // QMap keeps topics sorted. Topics without a "velk" side print nothing, and baselines of
        // zero are skipped so the division never sees zero.
        for (auto t = m_seconds.cbegin(); t != m_seconds.cend(); ++t) {
            const auto velk = t->find(QStringLiteral("velk"));
            if (velk == t->cend())
                continue;
            for (auto b = t->cbegin(); b != t->cend(); ++b) {
                if (b.key() == QLatin1String("velk") || b.value() <= 0)
                    continue;
                std::printf("  %-28s velk %12s   %-9s %12s   ratio %.2f\n", qPrintable(t.key()),
                            qPrintable(duration(*velk)), qPrintable(b.key()), qPrintable(duration(b.value())),
                            *velk / b.value());
            }
        }
        std::fflush(stdout);
    }

private:
    // For example, 2.5 gives "2.500 s", 0.0042 gives "4.200 ms" and 0.00001 gives "10.00 us".
    static QString duration(double seconds)
    {
        if (seconds >= 1)
            return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
        if (seconds >= 1e-3)
            return QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', 3);
        return QStringLiteral("%1 us").arg(seconds * 1e6, 0, 'f', 2);
    }

    QMap<QString, QMap<QString, double>> m_seconds;
    bool m_failed = false;
};

} // namespace

const BenchOptions &benchOptions()
{
    return g_options;
}

void setBenchOptions(const BenchOptions &options)
{
    g_options = options;
}

benchmark::internal::Benchmark *iterations(benchmark::internal::Benchmark *b, int iterations)
{
    const int n = g_options.smoke ? 1 : iterations;
    return n > 0 ? b->Iterations(n) : b;
}

int runBenchmarks(int argc, char **argv, const std::function<bool(QString *error)> &registerBenchmarks,
                  const std::function<void()> &cleanUp)
{
    // Our options first; the rest is Google Benchmark's.
    std::vector<char *> rest = {argv[0]};
    // The environment variable is only the default; a --home on the command line replaces it, and
    // the last one given wins.
    g_options.home = qEnvironmentVariable("VELK_BENCH_HOME");
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--smoke")
            g_options.smoke = true;
        else if (word == "--home" && i + 1 < argc)
            g_options.home = QString::fromLocal8Bit(argv[++i]);
        else if (word.rfind("--home=", 0) == 0)
            g_options.home = QString::fromLocal8Bit(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    if (g_options.smoke)
        g_options.home.clear();
    int restCount = int(rest.size());
    // Google Benchmark expects argv to end with a null pointer; `restCount` does not count it.
    rest.push_back(nullptr);

    // A benchmark of documents makes its own QGuiApplication before calling here.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    // Unknown options end the run with status 2, before anything is registered.
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    QString error;
    const bool registered = registerBenchmarks(&error);
    RatioReporter reporter;
    if (registered)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    else
        std::fprintf(stderr, "%s\n", qPrintable(error));
    // `cleanUp` runs after Shutdown but before `app` is destroyed at return, so Qt objects can
    // still be released.
    benchmark::Shutdown();
    if (cleanUp)
        cleanUp();
    if (!registered)
        return 1;
    // A benchmark that could not do its work fails the run (the smoke tests rely on it).
    return reporter.failed() ? 1 : 0;
}
