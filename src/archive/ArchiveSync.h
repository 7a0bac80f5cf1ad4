#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class TaskControl;

/// The synchronisation of the local archive with another archive file ("sincronizza"):
/// the patients and readings of each file are merged into the other.
///
/// - A patient is known by `id`. One missing from a file is added to it; one present in
///   both takes, in both, the row of the file whose `last_check` is later (equal dates,
///   or a date missing on either side, change nothing).
/// - A reading is known by patient and date: one whose patient and date the other file
///   lacks is added to it, numbered by that file (`codice`); of two readings of the same
///   patient and date in one file, the first entered stands for both.
/// - Deletions stay deleted: a reading whose patient and date the other file recorded as
///   deleted (`rilievi_cancellati`) after the reading was entered (`inserito`) is deleted
///   instead of being copied back, and the records of deletions are merged both ways.
/// - Columns are matched by name. Both files change in one transaction: a failure
///   anywhere leaves both as they were. A second run finds everything and changes nothing.
/// - A file of an earlier Velk is brought up to date first (its schema migrations).
class ArchiveSync {
public:
    /// One value of a patient row that a later row from the other file replaced.
    struct FieldChange {
        QString column; ///< of `clienti`
        QString field;  ///< the value's name for the doctor ("target", "farmaco" ...)
        QVariant before;
        QVariant after;
    };
    /// A patient present in both files whose row was replaced with different clinical
    /// values: range, target, drug, tablet flags, status or indication.
    struct ReplacedPatient {
        QString id;
        QString name;              ///< `completo` of the row that won
        bool localReplaced = true; ///< the local row was replaced (the partner's won)
        QList<FieldChange> changes;
    };

    struct Counts {
        int patientsToLocal = 0;
        int patientsToPartner = 0;
        int patientsUpdatedLocal = 0;   ///< local rows replaced by a later partner row
        int patientsUpdatedPartner = 0; ///< partner rows replaced by a later local row
        int readingsToLocal = 0;
        int readingsToPartner = 0;
        int eventsToLocal = 0;   ///< with `withEvents` only
        int eventsToPartner = 0;
        int readingsDeletedLocal = 0;   ///< local readings the partner had recorded as deleted
        int readingsDeletedPartner = 0; ///< partner readings the local file had recorded as deleted
        int deletionsToLocal = 0;       ///< records of deletions the local file received
        int deletionsToPartner = 0;
        QList<ReplacedPatient> replaced; ///< rows replaced with different clinical values

        bool nothingChanged() const
        {
            return patientsToLocal + patientsToPartner + patientsUpdatedLocal + patientsUpdatedPartner +
                       readingsToLocal + readingsToPartner + eventsToLocal + eventsToPartner +
                       readingsDeletedLocal + readingsDeletedPartner + deletionsToLocal + deletionsToPartner ==
                   0;
        }
        /// Something in the local file changed.
        bool localChanged() const
        {
            return patientsToLocal + patientsUpdatedLocal + readingsToLocal + eventsToLocal +
                       readingsDeletedLocal + deletionsToLocal >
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
    /// `control`, when given, is told each step; a stop asked of it before the end leaves
    /// both files as they were (nothing returned).
    static std::optional<Counts> run(const QString &local, const QString &partner, QString *error = nullptr,
                                     bool withEvents = false, TaskControl *control = nullptr);
    /// The text of a merge the doctor stopped.
    static QString stoppedMessage();

    /// The counts in words, for the window and the log.
    static QString summary(const Counts &counts);
    /// The replaced patient rows, one line per changed value: "name: field before → after
    /// (vale la scheda del ...)"; empty when none was replaced with other values.
    static QStringList replacedLines(const Counts &counts, QChar separator = QLatin1Char(','));
    /// What a run did, as the window and velk-cli show it: the counts, then the patient rows
    /// replaced with other clinical values, if any.
    static QString outcomeText(const Counts &counts, QChar separator = QLatin1Char(','));
    /// A value of the column of `clienti` as the doctor reads it ("warfarin", "2,5", "sì").
    static QString valueText(const QString &column, const QVariant &value, QChar separator);
};
