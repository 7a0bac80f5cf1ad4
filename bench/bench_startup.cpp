// 6. Start-up to the main window listing the active patients (offscreen), as a whole
// process, with its peak memory: on the large archive, against the same program on an
// empty archive (the fixed cost of starting).

#include "ArchiveDb.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "Paths.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "UserStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

QTemporaryDir g_empty;

// A data folder the program starts on without a question: its doctor is named and the
// access password is skipped (in the folder's own settings, which --home selects).
bool unattended(const QString &home, QString *error)
{
    auto service = ServiceDb::open(Paths::serviceFile(home), error);
    if (!service)
        return false;
    UserStore users(*service);
    if (!users.anyNamed() && !users.setNames({QStringLiteral("Dott. Benchmark"), QString(), QString()}, error))
        return false;
    Settings(Paths::settingsFile(home, true)).setValue(QStringLiteral("start"), QStringLiteral("nopass"),
                                                      QStringLiteral("-1"));
    return true;
}

// Runs the probe on a data folder; false when it could not run or failed.
bool runProbe(const QString &home, long *peakKib)
{
    const QByteArray program = (QCoreApplication::applicationDirPath() + QStringLiteral("/velk-startup-probe")).toLocal8Bit();
    const QByteArray folder = home.toLocal8Bit();
    const char *argv[] = {program.constData(), "--home", folder.constData(), "--today", "2026-03-02", nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *peakKib = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startup(benchmark::State &state, const QString &home)
{
    long peak = 0;
    for (auto _ : state)
        if (!runProbe(home, &peak))
            state.SkipWithError("the program did not start");
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("VELK_NO_AUDIO", "1");
    return runBenchmarks(argc, argv, [](QString *error) {
        const QString home = BenchData::home(error);
        if (home.isEmpty())
            return false;
        if (!ServiceDb::create(Paths::serviceFile(g_empty.path()), error) ||
            !ArchiveDb::create(Paths::archiveFile(g_empty.path()), error))
            return false;
        if (!unattended(home, error) || !unattended(g_empty.path(), error))
            return false;
        iterations(benchmark::RegisterBenchmark("startup/velk", [home](benchmark::State &s) { startup(s, home); })
                       ->Unit(benchmark::kMillisecond),
                   5);
        iterations(benchmark::RegisterBenchmark("startup/empty-archive",
                                                [](benchmark::State &s) { startup(s, g_empty.path()); })
                       ->Unit(benchmark::kMillisecond),
                   5);
        return true;
    });
}
