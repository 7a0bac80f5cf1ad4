#pragma once

#include <QString>
#include <optional>

class ArchiveDb;
class Prompter;
struct ArchiveLocationState;

/// Copies patients and readings from one archive into another without duplicating
/// anything: used by "aggiorna da archivio remoto" and "trasferisci su archivio remoto".
class ArchiveCopy {
public:
    struct Counts {
        int patients = 0;
        int readings = 0;
        int updated = 0; ///< patients of both archives that took the other's later row
    };

    /// Adds to `to` the patients of `from` whose `id` it lacks and the readings it lacks;
    /// a patient both hold takes the row of `from` when its `last_check` is later.
    /// A reading is already there when `to` has one of the same patient, date and INR:
    /// the two archives number their readings independently, so `codice` says nothing,
    /// and a copied reading takes a new number of `to`. Columns are matched by name.
    /// With `doctorCode` set, only patients whose `res_txt_1` is empty or equal to it are
    /// added, and only readings of patients present in `to` are copied.
    /// Everything is written in one transaction on `to`; nothing on failure.
    static std::optional<Counts> copy(ArchiveDb &from, ArchiveDb &to,
                                      const std::optional<QString> &doctorCode, QString *error = nullptr);

    /// The message that closes both commands.
    static QString countsMessage(const Counts &counts);

    /// "aggiorna da archivio remoto": from the archive in use (the recorded remote one)
    /// into the local archive, after the question; only this installation's patients.
    static void aggiornaDaArchivioRemoto(Prompter &prompter, ArchiveDb &inUse,
                                         const ArchiveLocationState &location, const QString &doctorCode);
    /// "trasferisci su archivio remoto": from the archive in use into the recorded remote
    /// archive, every patient.
    static void trasferisciSuArchivioRemoto(Prompter &prompter, ArchiveDb &inUse,
                                            const ArchiveLocationState &location);
};
