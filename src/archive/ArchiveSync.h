#pragma once

#include <QString>
#include <QStringList>
#include <optional>

/// The synchronisation of the local archive with another archive file ("sincronizza"):
/// the patients and readings of each file are merged into the other.
///
/// - A patient is known by `id`. One missing from a file is added to it; one present in
///   both takes, in both, the row of the file whose `last_check` is later (equal dates,
///   or a date missing on either side, change nothing).
/// - A reading is known by patient and date: one whose patient and date the other file
///   lacks is added to it, numbered by that file (`codice`); of two readings of the same
///   patient and date in one file, the first entered stands for both.
/// - Columns are matched by name. Both files change in one transaction: a failure
///   anywhere leaves both as they were. A second run finds everything and changes nothing.
class ArchiveSync {
public:
    struct Counts {
        int patientsToLocal = 0;
        int patientsToPartner = 0;
        int patientsUpdatedLocal = 0;   ///< local rows replaced by a later partner row
        int patientsUpdatedPartner = 0; ///< partner rows replaced by a later local row
        int readingsToLocal = 0;
        int readingsToPartner = 0;
        int eventsToLocal = 0;   ///< with `withEvents` only
        int eventsToPartner = 0;

        bool nothingChanged() const
        {
            return patientsToLocal + patientsToPartner + patientsUpdatedLocal + patientsUpdatedPartner +
                       readingsToLocal + readingsToPartner + eventsToLocal + eventsToPartner ==
                   0;
        }
    };

    /// The message for a partner that is the local file itself.
    static QString sameFileMessage();
    /// True when both paths name one file (links and spellings of one path included).
    static bool sameFile(const QString &a, const QString &b);
    /// The columns of `clienti` and `rilievi` Velk needs, as "table.column".
    static const QStringList &requiredColumns();
    /// Why `partner` cannot be merged with `local`, or nothing when it can: the same file,
    /// not an archive, or the columns it lacks, named.
    static std::optional<QString> refusal(const QString &local, const QString &partner);

    /// Merges the two files; nothing, with the reason, when both were left as they were.
    /// With `withEvents` (the import of a Jet archive), the adverse events too: an event
    /// is added where no event has the same patient, date, type and descriptions.
    static std::optional<Counts> run(const QString &local, const QString &partner, QString *error = nullptr,
                                     bool withEvents = false);

    /// The counts in words, for the window and the log.
    static QString summary(const Counts &counts);
};
