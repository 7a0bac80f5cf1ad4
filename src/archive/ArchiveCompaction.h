#pragma once

#include <QString>
#include <functional>

class Prompter;

/// "compatta database": the local archive file rewritten without its free pages. The
/// original is never touched until the compacted file is complete and checked: SQLite
/// writes it (`VACUUM INTO`) into "arc2003c.db" of the same folder while this program
/// holds the archive for itself, and a rename puts it in the original's place in one step.
class ArchiveCompaction {
public:
    /// The temporary file of a compaction, beside the archive.
    static QString temporaryFile(const QString &archivePath);

    /// Compacts the SQLite file `archivePath`, which nobody may have open meanwhile. False,
    /// with the reason, when the file was left as it was.
    static bool compact(const QString &archivePath, QString *error = nullptr);

    /// The command: the question, then the compaction of `localArchive`. When the archive
    /// in use is that file, `closeInUse` is called first and `reopenInUse` afterwards,
    /// whatever happened; its failure text, if any, ends up in the message.
    static void compattaDatabase(Prompter &prompter, const QString &localArchive, bool localInUse,
                                 const std::function<void()> &closeInUse,
                                 const std::function<bool(QString *error)> &reopenInUse);
};
