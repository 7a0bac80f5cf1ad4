#pragma once

#include <QDate>
#include <QString>
#include <optional>

class ArchiveDb;

/// The latest reading entered for a patient (highest `codice`).
struct LastReading {
    double doseNew = 0;   ///< `dose_new`, mg/week, as stored
    double inr = 0;       ///< `valore`
    QDate date;           ///< `data`
    bool resLog1 = false; ///< `res_log_1`
};

/// What loading a patient reads from the archive. A value that cannot be read keeps
/// its empty default, so one bad column never stops the loading.
struct LoadedPatient {
    QString id;
    QString completo;
    float target = 0;
    float min = 0;
    float max = 0;
    bool acenocoumarol = false; ///< `ace`
    QString sex;
    QString indication; ///< `diagnosi`
    QString telephone;
    QString mobile; ///< `cellulare`
    QString email;
    QDate birthDate;
    bool fourMgOnly = false; ///< `res_log_3`; acenocoumarol only, true when unreadable
    bool noQuarters = false; ///< `res_log_1`
    bool alwaysAvailable = false; ///< `res_log_2`: the control can be done on any day
    bool active = false;     ///< `status`
    QString comments;        ///< `commenti` (rich text)
    QString report;          ///< `referto`
    bool milleImport = false;
    QString milleCodice;
    QString milleUserId;
    QString milleProblemCode;               ///< `mille_pb_code`
    std::optional<LastReading> lastReading; ///< none: no readings, or they cannot be read
};

/// Reads a patient row of `clienti` and the patient's latest reading.
class PatientLoader {
public:
    explicit PatientLoader(ArchiveDb &archive) : m_archive(archive) {}

    /// The patient with this `id`; nothing when no row has it, or when his row or his
    /// readings cannot be read: then `error` holds the driver's text (and is empty when
    /// there is simply no such patient). A patient is never loaded without his readings.
    std::optional<LoadedPatient> load(const QString &id, QString *error = nullptr) const;

    /// Age in completed years on `today`: one year less while this year's birthday has not
    /// come. Someone born on 29 February has the birthday on 1 March in other years.
    /// Nothing for an unknown birth date or one after `today`.
    static std::optional<int> completedYears(const QDate &birth, const QDate &today);

private:
    ArchiveDb &m_archive;
};
