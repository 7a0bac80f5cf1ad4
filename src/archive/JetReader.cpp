#include "JetReader.h"

#include "DiagnosticLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kWhere = QStringLiteral(">[importa_mdb:lettore]");
// Lines of the reader's standard error written to the log: a damaged file can make
// mdbtools repeat a warning millions of times.
const int kLoggedLines = 20;

qint64 positiveFromEnvironment(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

// A build with AddressSanitizer reserves terabytes of address space for its shadow
// memory: a limit on the address space would stop the reader before it starts. The
// resident memory the parent watches is the limit there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
#else
constexpr bool kAddressSpaceLimit = true;
#endif

// The memory the process `pid` holds in RAM, in bytes (0 when it cannot be read).
qint64 residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

JetReader::Limits JetReader::Limits::fromEnvironment()
{
    Limits l;
    l.memoryMb = positiveFromEnvironment("VELK_JET_MEMORY_MB", l.memoryMb);
    l.cpuSeconds = int(positiveFromEnvironment("VELK_JET_CPU_SECONDS", l.cpuSeconds));
    l.wallSeconds = std::max(l.wallSeconds, 3 * l.cpuSeconds);
    return l;
}

QString JetReader::program()
{
    const QString set = qEnvironmentVariable("VELK_JET_READER");
    if (!set.isEmpty())
        return set;
    const QString here = QCoreApplication::applicationDirPath();
    for (const char *place : {"", "/../libexec/velk", "/../bin"}) {
        const QString candidate =
            QDir::cleanPath(here + QString::fromLatin1(place) + QStringLiteral("/velk-jet-reader"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

QString JetReader::limitMessage()
{
    return QStringLiteral("il file .mdb è danneggiato o troppo grande: importazione annullata");
}

void JetReader::logLine(const QString &text) const
{
    if (m_log)
        m_log->write(kWhere + text);
}

JetReader::Result JetReader::read(const QString &mdb, const QStringList &tables, const QString &copy) const
{
    Result result;
    const QString reader = program();
    if (reader.isEmpty()) {
        result.error =
            QStringLiteral("il programma che legge i file .mdb (velk-jet-reader) non è installato");
        logLine(result.error);
        return result;
    }
    QFile::remove(copy);

    QProcess process;
    process.setProgram(reader);
    process.setArguments(QStringList{mdb, copy} + tables);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The limits are set in the new process before the reader runs a single line.
    const rlim_t memory = rlim_t(m_limits.memoryMb) * 1024 * 1024;
    const rlim_t cpu = rlim_t(m_limits.cpuSeconds);
    const qint64 mdbSize = QFileInfo(mdb).size();
    const rlim_t written = rlim_t(std::max<qint64>(256LL << 20, 16 * mdbSize));
    process.setChildProcessModifier([memory, cpu, written] {
        if (kAddressSpaceLimit)
            setLimit(RLIMIT_AS, memory);
        setLimit(RLIMIT_CPU, cpu);
        setLimit(RLIMIT_FSIZE, written);
        setLimit(RLIMIT_CORE, 0);
        // The reader goes with the program that started it, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start();
    if (!process.waitForStarted(30000)) {
        result.error =
            QStringLiteral("impossibile avviare il lettore dei file .mdb: ") + process.errorString();
        logLine(result.error);
        return result;
    }

    const QDeadlineTimer deadline(qint64(m_limits.wallSeconds) * 1000);
    QByteArray out;
    QByteArray err;
    QString refusal;
    int logged = 0;
    qint64 unlogged = 0;
    QSet<QByteArray> seen;
    auto drain = [&](bool last) {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        for (qsizetype end; (end = out.indexOf('\n')) >= 0 || (last && !out.isEmpty());) {
            const QByteArray line = end >= 0 ? out.left(end) : out;
            out.remove(0, end >= 0 ? end + 1 : out.size());
            const QList<QByteArray> fields = line.split('\t');
            if (fields.value(0) == "progresso" && fields.size() == 4 && m_progress)
                m_progress(QString::fromUtf8(fields[1]), fields[2].toLongLong(), fields[3].toLongLong());
            else if (fields.value(0) == "errore")
                refusal = QString::fromUtf8(line.mid(7));
        }
        for (qsizetype end; (end = err.indexOf('\n')) >= 0 || (last && !err.isEmpty());) {
            const QByteArray line = (end >= 0 ? err.left(end) : err).trimmed();
            err.remove(0, end >= 0 ? end + 1 : err.size());
            if (line.isEmpty())
                continue;
            if (logged < kLoggedLines && !seen.contains(line)) {
                seen.insert(line);
                logLine(QStringLiteral("mdbtools: ") + QString::fromLocal8Bit(line));
                ++logged;
            } else {
                ++unlogged;
            }
        }
    };
    bool stopped = false;
    bool overtime = false;
    bool overMemory = false;
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        drain(false);
        stopped = m_stop && m_stop();
        overtime = deadline.hasExpired();
        // Watched from here as well: the address space limit stops a reader that asks for
        // more at once, this one a reader that fills what it has.
        overMemory = residentBytes(process.processId()) > qint64(memory);
        if (stopped || overtime || overMemory) {
            process.kill();
            process.waitForFinished(-1);
            break;
        }
    }
    drain(true);
    if (unlogged > 0)
        logLine(QStringLiteral("mdbtools: altre %1 righe non riportate").arg(unlogged));

    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    if (stopped) {
        result.outcome = Outcome::Stopped;
        result.error = QStringLiteral("importazione interrotta: l'archivio è rimasto com'era");
    } else if (!crashed && process.exitCode() == 0) {
        result.outcome = Outcome::Done;
        return result;
    } else if (!crashed && !refusal.isEmpty()) {
        result.outcome = Outcome::Refused;
        result.error = refusal;
    } else {
        // Killed at a limit (memory, processor time, size written, the clock) or fallen
        // over the damage itself.
        result.outcome = Outcome::LimitReached;
        result.error = limitMessage();
        logLine(QStringLiteral("lettura di %1 interrotta: %2")
                    .arg(mdb, overtime     ? QStringLiteral("tempo massimo superato")
                              : overMemory ? QStringLiteral("memoria oltre %1 MB").arg(m_limits.memoryMb)
                              : crashed
                                  ? QStringLiteral("processo terminato dal segnale %1 (limiti: %2 MB, %3 s)")
                                        .arg(process.exitCode())
                                        .arg(m_limits.memoryMb)
                                        .arg(m_limits.cpuSeconds)
                                  : QStringLiteral("uscita con stato %1").arg(process.exitCode())));
    }
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    return result;
}
