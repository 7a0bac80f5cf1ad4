#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DiagnosticLog;

/// Reads tables of a Jet (.mdb) file in a process of its own, "velk-jet-reader", which
/// writes them into a copy (JetCopy) for the import to read. mdbtools, which reads the
/// Jet file, is not safe with a damaged file: it may run on without end or take memory
/// without bound. The reader process therefore runs with limits on its memory, its
/// processor time and the size of what it writes, dies with the program that started it,
/// and can be stopped; its progress comes back line by line, and what mdbtools writes on
/// standard error goes to the log.
class JetReader {
public:
    struct Limits {
        qint64 memoryMb = 1024; ///< address space of the reader process
        int cpuSeconds = 300;   ///< processor time of the reader process
        int wallSeconds = 900;  ///< time on the clock before it is stopped
        /// The defaults, or $VELK_JET_MEMORY_MB and $VELK_JET_CPU_SECONDS when set.
        static Limits fromEnvironment();
    };

    enum class Outcome {
        Done,         ///< the copy is complete
        Refused,      ///< the reader said why it could not read the file (`error`)
        LimitReached, ///< the reader died or went past a limit: the file is damaged or too large
        Stopped,      ///< the doctor stopped it
        Unavailable,  ///< the reader program could not be started
    };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        QString error; ///< for the doctor: the limit message, or the reader's reason
        bool ok() const { return outcome == Outcome::Done; }
    };
    /// Called with each progress line of the reader.
    using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

    explicit JetReader(const DiagnosticLog *log = nullptr) : m_log(log) {}
    void setLimits(const Limits &limits) { m_limits = limits; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    /// Asked now and then while the reader runs; true stops it.
    void setStopRequest(std::function<bool()> stop) { m_stop = std::move(stop); }

    /// Reads the list of tables of `mdb` and the tables named in `tables` (case aside)
    /// into the new file `copy`. On any outcome but Done, `copy` is removed.
    Result read(const QString &mdb, const QStringList &tables, const QString &copy) const;

    /// The reader program: $VELK_JET_READER, else beside this program, else in
    /// ../libexec/velk (installed) or ../bin (the tests of a build).
    static QString program();
    /// What the doctor reads when the reader went past a limit or died.
    static QString limitMessage();

private:
    void logLine(const QString &text) const;

    const DiagnosticLog *m_log = nullptr;
    Limits m_limits = Limits::fromEnvironment();
    Progress m_progress;
    std::function<bool()> m_stop;
};
