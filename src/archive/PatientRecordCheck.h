#pragma once

#include "PatientRecord.h"

#include <QDate>
#include <QString>
#include <optional>

/// What the patient window holds when the doctor saves, as typed.
struct PatientForm {
    QString cognome;
    QString nome;
    QString nascita; ///< "gg-mm-aaaa"
    QString sesso;   ///< "M", "F", or empty while neither option is chosen
    QString indirizzo;
    QString cap;
    QString comune;
    QString provincia;
    QString telefono;
    QString cellulare;
    QString email;
    QString taxCode; ///< the tax-code box
    QString diagnosi;
    QString min;
    QString target;
    QString max;
    std::optional<bool> acenocoumarol; ///< none while neither drug option is chosen
    bool noQuarters = false;
    bool alwaysAvailable = false;
    bool fourMgOnly = false;
    bool active = true;
    QString commenti; ///< the notes as RTF
    QString weight;
    QString height;
};

/// Which check failed. Codes 1 to 11 are the numbers of the window's validation messages
/// (there is no 9); the tax code has two messages of its own.
enum class PatientCheckCode {
    Valid = 0,
    Surname = 1,
    Name = 2,
    BirthDate = 3,
    Sex = 4,
    TargetOutOfBounds = 5,
    TargetNotAboveMin = 6,
    TargetNotBelowMax = 7,
    RangeTooNarrow = 8,
    Drug = 10,
    Cap = 11,
    TaxCodeMissing = 12,
    TaxCodeFormat = 13,
};

/// The control that gets the focus after a failed check.
enum class PatientField { None, Surname, Name, BirthDate, Sex, Min, Target, Max, Drug, Cap, TaxCode };

/// The verdict of `verifica_input`; when valid, the values it read.
struct PatientCheck {
    PatientCheckCode code = PatientCheckCode::Valid;
    QString message;
    PatientField focus = PatientField::None;

    QDate birthDate;
    int minHundredths = 0;
    int targetHundredths = 0;
    int maxHundredths = 0;
    QString id; ///< the patient's new id

    bool valid() const { return code == PatientCheckCode::Valid; }
};

namespace PatientRecordCheck {

/// The message of a failed check, as the doctor reads it.
QString message(PatientCheckCode code);

/// A date typed as day-month-year ("-", "/" or "." between, four-digit year); nothing
/// when the text is not such a date.
std::optional<QDate> parseBirthDate(const QString &text);

/// A range box in hundredths of INR: an empty box is 0; nothing for text that is not a
/// plain decimal number (letters, signs, two separators).
std::optional<int> rangeHundredths(const QString &text);

/// A weight or height box; nothing when empty or not a number.
std::optional<double> measure(const QString &text);

/// The record to write from a valid check: the form's values over `base` (the row as it
/// was loaded when editing, an empty record for a new patient), which keeps what the
/// window does not show (the Millewin link, `res_log_3` of a warfarin patient).
PatientRecord record(const PatientForm &form, const PatientCheck &check, PatientRecord base,
                     const QDate &today, const QString &doctorCode);

} // namespace PatientRecordCheck

/// Checks the patient form in the window's order; the first failure ends the check.
PatientCheck verifica_input(const PatientForm &form, const QDate &today);
