#pragma once

#include "PatientLoader.h"

#include <QDate>
#include <QString>
#include <optional>

class ArchiveDb;

/// What `salva_rilievo` stores: the result of one INR test with the decision taken on
/// it, as the main window holds them when the report is confirmed.
struct NewReading {
    QString patientId;
    QDate date;             ///< the report's start date: `rilievi.data`, `clienti.last_check`
    float lastInr = 0;      ///< `valore`, `clienti.last_inr`
    float currentDose = 0;  ///< `dose_pre`, stored to two decimals
    float newDose = 0;      ///< `dose_new`
    int interval = 0;       ///< `intervallo`, days
    QDate nextCheck;        ///< `next_check`
    QString weekPattern;    ///< `res_txt_1`: the manual week, empty when the tables were used
    float adjustment = 0;   ///< `res_num_1`: the doctor's correction in the confirmation window
    bool acenocoumarol = false;
    bool vitaminKAlert = false; ///< the INR reached 5
    QString reportRtf;      ///< the report as rich text: `rilievi.referto`
    QString patientReport;  ///< the patient's last report: `clienti.referto`
    QString doctorCode;     ///< stamped on the patient when he has none
};

/// The outcome of a save.
struct SavedReading {
    bool ok = false;
    QString error; ///< the driver's text, or why nothing was stored
    int codice = 0; ///< the new reading's `codice`
};

/// Stores a reading: the patient row (`last_check`, `last_inr`, `status` made active,
/// `referto`, the doctor code when absent) and the new row of `rilievi` in one
/// transaction, so both are stored or neither. The patient's notes (`commenti`) are
/// left as they are. `res_log_1` is true for acenocoumarol and when the INR reached 5.
SavedReading salva_rilievo(ArchiveDb &archive, const NewReading &reading);

/// Whether a save recomputes the coverage: only for a patient who had readings when he
/// was loaded (his latest reading, as loaded, dated on or after 1 January 1980). A first
/// reading alone gives no coverage to show.
bool recomputesCoverage(const std::optional<LastReading> &asLoaded);
