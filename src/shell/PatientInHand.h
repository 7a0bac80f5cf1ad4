#pragma once

#include "Coverage.h"
#include "DrugKind.h"
#include "PatientLoader.h"

#include <QDate>
#include <QString>
#include <optional>

/// The patient loaded in the main window, shared with everything that acts on him.
/// Emptied by every reset of the main window; `Session::pazienteCaricato` says whether
/// an archived patient is in hand.
struct PatientInHand {
    QString currentId;
    /// The id the patient was loaded with: the patient window edits that row even after
    /// the doctor types a new id.
    QString previousId;
    QString fullName;
    float target = 0;
    float min = 0;
    float max = 0;
    DrugKind drug = DrugKind::Warfarin;
    QString sex;
    QString indication;
    QString telephone;
    QString email;
    QDate birthDate;
    bool fourMgOnly = false;
    bool noQuarters = false;
    bool alwaysAvailable = false; ///< "controllo INR sempre disponibile"
    QString comments; ///< `commenti`
    QString report;   ///< `referto`, the last report of the patient

    // The Millewin link (`mille_import` and its codes), cleared by every reset.
    bool milleImport = false;
    QString milleCodice;
    QString milleUserId;
    QString milleProblemCode;

    std::optional<LastReading> lastReading;
    bool noReadings = false;
    /// The coverage of the patient's readings; none with fewer than two days of them.
    std::optional<Coverage> coverage;

    /// Back to no patient (the main window's reset); the id last loaded stays known.
    void clear()
    {
        const QString keep = previousId;
        *this = PatientInHand();
        previousId = keep;
    }
    /// The Millewin link data only.
    void clearMillewinLink()
    {
        milleImport = false;
        milleCodice.clear();
        milleUserId.clear();
        milleProblemCode.clear();
    }
};
