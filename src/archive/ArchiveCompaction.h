#pragma once

#include <QString>
#include <functional>

class DiagnosticLog;
class Prompter;
class TaskControl;
class WorkRunner;

/// "compatta database": the local archive file rewritten without its free pages, in place,
/// by SQLite's own VACUUM under its locking: another connection to the file waits or is
/// told the file is busy, and afterwards reads the compacted file. The file is never
/// replaced by another one (a program holding it open would go on with the old, deleted
/// file), so it keeps its owner and permissions. The compaction first takes the companion
/// lock of the archive exclusively: while any other Velk has the archive open it is
/// refused, and nothing changes.
class ArchiveCompaction {
public:
    struct Outcome {
        enum class Kind {
            Done,
            InUse,     ///< another Velk has the archive open: nothing was done
            Failed,    ///< nothing was done, for the reason in `error`
            Checked,   ///< compacted, but the check afterwards found a problem (`error`)
            Cancelled, ///< the doctor did not confirm
            Stopped,   ///< the doctor stopped it while it ran: nothing was done
        };
        Kind kind = Kind::Failed;
        QString error;
        qint64 sizeBefore = 0;
        qint64 sizeAfter = 0;
    };

    /// The refusal when another workstation (or another Velk here) has the archive open.
    static QString inUseMessage();

    /// Compacts the SQLite archive `archivePath`, which this program must have closed.
    /// A stop asked of `control` while the file is being rewritten leaves it as it was;
    /// once rewritten, the check afterwards runs to its end.
    static Outcome compact(const QString &archivePath, TaskControl *control = nullptr);
    /// The same, true when done; the reason otherwise.
    static bool compact(const QString &archivePath, QString *error);

    /// The text shown for an outcome ("operazione completata" when done).
    static QString message(const Outcome &outcome);

    /// The command: the question, then the compaction of `localArchive` through `runner`
    /// (on the calling thread without one). When the archive in use is that file,
    /// `closeInUse` is called first and `reopenInUse` afterwards, whatever happened; its
    /// failure text, if any, ends up in the message (and in the outcome's `error`). A
    /// refusal or failure goes to `log` and standard error before it is shown; a
    /// compaction done is logged with the sizes.
    static Outcome compattaDatabase(Prompter &prompter, const QString &localArchive, bool localInUse,
                                    const std::function<void()> &closeInUse,
                                    const std::function<bool(QString *error)> &reopenInUse,
                                    const DiagnosticLog *log = nullptr, WorkRunner *runner = nullptr);
};
