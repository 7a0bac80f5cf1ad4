#pragma once

#include <QDate>
#include <QString>
#include <optional>

/// The two ways the patient window opens.
enum class PatientWindowMode { New = 1, Edit = 2 };

/// One row of `clienti` as the patient window reads and writes it. `last_check`,
/// `last_inr` and `referto` belong to the saving of readings and are left alone.
struct PatientRecord {
    QString id; ///< the tax code, 16 characters for every patient made here
    QString cognome;
    QString nome;
    bool milleImport = false;
    QDate nascita;
    QString sesso; ///< "M" or "F"
    QString indirizzo;
    QString cap;
    QString comune;
    QString provincia;
    QString telefono;
    QString cellulare;
    QString email;
    QString diagnosi;
    QDate dataAvvio; ///< the day the record was last saved in the patient window
    float min = 0;
    float target = 0;
    float max = 0;
    QString commenti;             ///< the notes, as RTF (older rows may hold plain text)
    bool acenocoumarol = false;   ///< `ace`
    bool noQuarters = false;      ///< `res_log_1`
    bool alwaysAvailable = false; ///< `res_log_2`
    /// `res_log_3`: written only for acenocoumarol; a warfarin patient keeps what he had.
    std::optional<bool> fourMgOnly;
    bool active = true; ///< `status`
    QString milleCodice;
    QString milleUserId;
    QString milleProblemCode;     ///< `mille_pb_code`
    QString doctorCode;           ///< `res_txt_1`
    QString taxCode;              ///< `res_edit_1`, the tax code as the box held it
    std::optional<double> weight; ///< `res_num_2`, kg
    std::optional<double> height; ///< `res_nun_3`, cm or m

    /// Surname and first name, each trimmed, joined by one space.
    QString completo() const;
};

/// The body-mass index for a weight in kg and a height in metres or centimetres;
/// nothing unless both are above 0.
std::optional<double> bodyMassIndex(double weight, double height);
