#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

/// Puts a backup copy in the place of the local archive, so that nothing can go wrong:
/// the copy is checked (Velk's archive, SQLite's integrity check, its tables readable) on
/// a copy of its bytes made beside the archive; the archive in place is kept under a dated
/// name, and the journal and WAL files beside it go with it (they belong to it, and
/// SQLite would otherwise roll them into the restored copy); then the checked copy takes
/// the archive's name in one step. The caller holds the data folder's lock and has closed
/// the archive.
class ArchiveRestore {
public:
    struct Outcome {
        QString backup;        ///< the copy restored
        QString archive;       ///< the archive it became
        QString keptAs;        ///< the former archive, kept (empty when there was none)
        QStringList keptFiles; ///< its journal and WAL files, kept beside it
        qint64 patients = 0;
        qint64 readings = 0;
        /// What was done, for the doctor.
        QString text() const;
    };

    /// "arc2003-prima-del-ripristino-YYYY-MM-DD-HHMMSS.db" beside `archive`.
    static QString keptName(const QString &archive, const QDateTime &now);

    /// Restores `backup` as `archive`. Nothing, with the reason, when the copy is not a
    /// whole Velk archive or a step fails; the archive is then as it was.
    static std::optional<Outcome> restore(const QString &backup, const QString &archive, const QDateTime &now,
                                          QString *error = nullptr);
};
