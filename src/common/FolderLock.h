#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

/// The lock that lets one program at a time work in a data folder ("velk.lock"): Velk for
/// the length of its run, and each velk-cli command that writes there. A lock left by a
/// program that died is recognised by its process id and taken over.
class FolderLock {
public:
    enum class Outcome {
        Taken,       ///< the folder is ours until the lock goes
        InUse,       ///< Velk or another command holds it
        NotWritable, ///< the lock cannot be written (permissions, a read-only disk)
        NotAFolder,  ///< the path names a file
        Missing,     ///< no such folder, and it was not to be made
    };

    explicit FolderLock(const QString &folder) : m_folder(folder) {}

    /// Tries once, without waiting; with `create` a missing folder is made first.
    Outcome take(bool create = true);
    bool held() const { return m_lock != nullptr; }
    /// True when `take` made the folder.
    bool madeFolder() const { return m_madeFolder; }
    /// A command that failed leaves nothing behind: the lock goes and a folder `take`
    /// made goes too, with the log the command wrote there (if nothing else is in it).
    void abandon();

    /// What a command says of an outcome other than Taken, in Italian.
    static QString message(Outcome outcome, const QString &folder);

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    bool m_madeFolder = false;
};
