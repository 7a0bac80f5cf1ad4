#include "BenchMain.h"

#include <QCoreApplication>
#include <QMap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

BenchOptions g_options;

// Google Benchmark's table, then the ratio of each Velk figure to its baselines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const QStringList parts = QString::fromStdString(run.benchmark_name()).split(QLatin1Char('/'));
            if (parts.size() < 2)
                continue;
            QStringList topic = parts;
            const QString side = topic.takeAt(1);
            m_seconds[topic.join(QLatin1Char('/'))][side] = run.real_accumulated_time / double(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nVelk / baseline (real time per iteration):\n");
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
    static QString duration(double seconds)
    {
        if (seconds >= 1)
            return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
        if (seconds >= 1e-3)
            return QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', 3);
        return QStringLiteral("%1 us").arg(seconds * 1e6, 0, 'f', 2);
    }

    QMap<QString, QMap<QString, double>> m_seconds;
};

} // namespace

const BenchOptions &benchOptions()
{
    return g_options;
}

int benchIterations(int iterations)
{
    return g_options.smoke ? 1 : iterations;
}

int runBenchmarks(int argc, char **argv, const std::function<bool(QString *error)> &registerBenchmarks)
{
    // Our options first; the rest is Google Benchmark's.
    std::vector<char *> rest = {argv[0]};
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
    rest.push_back(nullptr);

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    if (!g_options.smoke && g_options.home.isEmpty()) {
        std::fprintf(stderr, "indicare la cartella dei dati: --home CARTELLA (velk-cli generate) o --smoke\n");
        return 2;
    }
    QString error;
    if (!registerBenchmarks(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
