#pragma once

#include "PatientRecord.h"

#include <QString>
#include <optional>

class ArchiveDb;
class DiagnosticLog;
class Prompter;

/// How a save ended.
enum class PatientSaveResult {
    Saved,
    DuplicateId, ///< another patient already has the new id: nothing written
    NotFound,    ///< editing, the row is no longer in the archive: nothing written
    Failed,      ///< the database refused: nothing written
};

struct PatientSaveOutcome {
    PatientSaveResult result = PatientSaveResult::Failed;
    QString error; ///< the driver's text when `Failed`
};

/// How a deletion ended.
enum class PatientDeleteResult {
    Deleted,
    NotFound, ///< no row has the id (deleted meanwhile elsewhere): nothing happened
    Failed,   ///< the database refused: nothing deleted
};

struct PatientDeleteOutcome {
    PatientDeleteResult result = PatientDeleteResult::Failed;
    int readings = 0; ///< readings deleted with the patient
    QString error;
};

/// Reads, writes and deletes patient rows of `clienti`, keeping the patient's readings
/// and adverse events under his id. Every write is one transaction.
class PatientRecordStore {
public:
    explicit PatientRecordStore(ArchiveDb &archive) : m_archive(archive) {}

    /// The row with exactly this id; nothing when there is none or it cannot be read
    /// (then with the driver's text in `error`).
    std::optional<PatientRecord> load(const QString &id, QString *error = nullptr) const;
    /// True when a row has exactly this id.
    bool exists(const QString &id) const;
    /// True when `clienti` has no row (a failed query counts as not empty).
    bool isEmpty() const;

    /// Writes the record: a new row (`New`) or the row of `previousId` (`Edit`). A new id
    /// that another row already has is refused in both modes. When editing changes the
    /// id, the patient's readings (`rilievi`) and adverse events (`eventi`) move to the
    /// new id together with the row.
    PatientSaveOutcome salva_record(PatientWindowMode mode, const QString &previousId,
                                    const PatientRecord &record);

    /// Deletes the patient with exactly this id and all his readings; his adverse
    /// events stay for the registers.
    PatientDeleteOutcome remove(const QString &id);

    /// Removes the patient's link to Millewin (`mille_import` false; the codes stay for
    /// the record's history). False, with the driver's text, when the archive refused.
    bool unlinkMillewin(const QString &id, QString *error = nullptr);

private:
    PatientSaveOutcome insert(const PatientRecord &record);
    PatientSaveOutcome update(const QString &previousId, const PatientRecord &record);

    ArchiveDb &m_archive;
};

/// What `elimina` did, for the main window to follow up.
enum class EliminaResult {
    Nothing,             ///< blank name, not confirmed, not found or failed: no change
    Deleted,             ///< the patient is gone; patients remain in the archive
    DeletedArchiveEmpty, ///< the patient is gone and the archive is now empty
};

/// "elimina record": asks the doctor, then deletes the loaded patient `id` and his
/// readings. `nameText` is the main window's name box `Text2`, used in the question
/// and in the closing message.
EliminaResult elimina(Prompter &prompter, ArchiveDb &archive, const QString &id, const QString &nameText,
                      const DiagnosticLog *log = nullptr);
