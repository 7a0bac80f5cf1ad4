#pragma once

#include <QDate>
#include <QList>
#include <QString>

/// One past INR result fetched from Millewin.
struct FetchedResult {
    QDate date;    ///< invalid when Millewin holds no valid date
    QString value; ///< as Millewin writes it, with a decimal comma
};

/// `MillewinLink`: the Millewin patient being imported or linked, emptied by every reset
/// of the main window.
struct MillewinLink {
    QString mille_codice;
    QString mille_userid;
    QString mille_pb_code;
    bool mille_import = false;

    QString surname;
    QString firstName;
    QString sex; ///< "M" or another letter
    QDate birthDate;
    QString fiscalCode;
    QString address; ///< street and house number
    QString town;
    QString province;
    QString postCode;
    QString telephone;
    QString email;
    QString problemName;
    QString doctorName; ///< the patient's doctor in Millewin (shown, not stored)

    /// Up to 100 results, oldest first; replaced by every fetch, emptied once offered.
    QList<FetchedResult> results;
};
