#pragma once

#include <QString>
#include <memory>

/// The lock on the small file beside an archive file ("arc2003.db-velk") by which the
/// programs that have the archive open know of each other. Every Velk with the archive
/// open holds it shared; work that must have the file to itself (the compaction) takes
/// it exclusively, and is refused while anyone holds it. The lock goes with the object,
/// or with the process when it ends however it ends; the file itself stays.
///
/// Open-file-description locks of the system: two holders in one program count as two,
/// as on two workstations, and a network share passes them on as byte-range locks.
class CompanionLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Held,   ///< the lock is ours
        Busy,   ///< someone holds it in a way that excludes us
        Failed, ///< the file cannot be made or locked: `error` says why
    };

    ~CompanionLock();
    CompanionLock(const CompanionLock &) = delete;
    CompanionLock &operator=(const CompanionLock &) = delete;

    /// "arc2003.db-velk" beside "arc2003.db".
    static QString pathFor(const QString &archive);

    /// Takes the lock of `archive` without waiting. A new lock file gets the archive's
    /// own permissions, so that a shared archive's lock is usable by all who share it.
    static std::unique_ptr<CompanionLock> take(const QString &archive, Mode mode, Outcome *outcome = nullptr,
                                               QString *error = nullptr);

    Mode mode() const { return m_mode; }

private:
    CompanionLock(int fd, Mode mode) : m_fd(fd), m_mode(mode) {}
    int m_fd = -1;
    Mode m_mode;
};
