#pragma once

#include "ArchiveSync.h"
#include "JetFile.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ArchiveDb;
class ServiceDb;

/// The one-time conversion of an existing Jet archive ("arc2003.mdb") and service file
/// ("service.mdb") into Velk's own files. Tables and columns are matched by name (case
/// aside): what the file has and Velk has not is left out, what Velk has and the file has
/// not stays empty, and the report says which.
class JetImport {
public:
    /// What happened to one table.
    struct TableReport {
        QString table;  ///< Velk's table
        QString source; ///< the file's table
        qint64 read = 0;
        qint64 imported = 0;
        QMap<QString, int> skipped;    ///< rows left out, by reason
        QStringList unusedColumns;     ///< the file's columns Velk has no place for
        QStringList missingColumns;    ///< Velk's columns the file lacks (left empty)
        QMap<QString, int> unreadable; ///< values that could not be taken (left empty), by column
    };
    struct Report {
        QString archiveFile;
        QString serviceFile;
        QList<TableReport> tables;
        QStringList notes;
        QString serviceError;               ///< why the service file was not imported
        bool merged = false;                ///< joined to an archive that had patients
        ArchiveSync::Counts mergeCounts;    ///< what the existing archive received
        /// The report in words, for the doctor.
        QString text() const;
    };
    /// Called now and then while a table is read.
    using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

    /// Reads the tables `clienti`, `rilievi` and `eventi` of `source` into `staging`, an
    /// empty archive of Velk's, in one transaction. False, with the reason, when there is
    /// no `clienti` or a table cannot be read (nothing is written then).
    static bool readArchive(const JetSource &source, ArchiveDb &staging, Report &report,
                            const Progress &progress = {}, QString *error = nullptr);
    /// Reads the practice's configuration records (`messaggi`), indications (`patologie`)
    /// and model curves (`modello`) of a service file into `service`, in one transaction.
    /// Records that name places of the old computer (logo and printer, 1 and 2; the
    /// remote archive, 45 and 46) are not taken.
    static bool readService(const JetSource &source, ServiceDb &service, Report &report,
                            const Progress &progress = {}, QString *error = nullptr);

    /// Patients, readings and events already in the SQLite archive `target` (0 when missing).
    static qint64 rowsIn(const QString &target);

    /// The whole import of the tables of `source` into the SQLite archive `target` (made
    /// when missing): into a new or empty archive as it is, readings keeping their
    /// numbers; into one that has patients or readings only with `merge`, by the
    /// synchronisation's rules. Both go through a scratch copy beside `target`, so the
    /// archive changes in one step or not at all. `name` is what the report calls the
    /// tables. A Jet file itself is read only through JetFileImport.
    static std::optional<Report> importArchive(const JetSource &source, const QString &name, const QString &target,
                                               bool merge, const Progress &progress = {}, QString *error = nullptr);

    /// Converts a value read from a Jet file into what Velk's column `table`.`column`
    /// keeps; false (and a null value) when it cannot.
    static bool convert(const QVariant &value, const QString &table, const QString &column, QVariant *out);
};
