#pragma once

#include "Indication.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ArchiveDb;
class ServiceDb;

/// What a synthetic archive should hold.
struct GeneratorOptions {
    int patients = 1000;
    int years = 5;     ///< the longest therapy, in years before `today`
    quint32 seed = 1;  ///< the same seed (and options) gives the same archive
    QDate today;       ///< readings end on this day
    /// Everything in one transaction: an archive that other programs see (PostgreSQL)
    /// is then filled all or nothing. Otherwise each batch of patients is committed.
    bool oneTransaction = false;
    /// The caller holds the one transaction (ArchiveDb::claimEmpty) and commits it.
    bool callerTransaction = false;
};

/// What was written.
struct GeneratedCounts {
    int patients = 0;
    qint64 readings = 0;
    int events = 0;
};

/// Fills an empty archive with made-up but realistic patients: Italian names with
/// well-formed tax codes, birth dates, an indication and its range from the practice's
/// indications, warfarin or acenocoumarol (about 80/20), readings every 7 to 42 days
/// whose INR wanders around the target while the weekly dose follows the dose engine,
/// about one patient in twelve no longer in care, and a few adverse events. Rows are
/// written through prepared statements, many at a time, in transactions.
class ArchiveGenerator {
public:
    /// `service` gives the indications, the dose model, the distribution tables and the
    /// practice's settings the engine reads; `doctorCode` stamps most patients, as if
    /// saved on this workstation, the rest by other doctors of the practice.
    ArchiveGenerator(const ServiceDb &service, const QString &doctorCode);

    /// Writes the patients, their readings and events; nothing on failure (the error
    /// in `error`), though batches already committed stay (none with `oneTransaction`).
    /// `progress` is told the patients done so far.
    std::optional<GeneratedCounts> write(ArchiveDb &archive, const GeneratorOptions &options,
                                         QString *error = nullptr,
                                         const std::function<void(int)> &progress = {}) const;

private:
    const ServiceDb &m_service;
    QString m_doctorCode;
};
