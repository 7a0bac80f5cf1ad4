#pragma once

#include "DrugKind.h"
#include "SurgeryAnalysis.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ProtocolPage;

/// What the plan of the days around the operation is made of.
struct SurgeryPlanInputs {
    QDate today;
    QDate surgery;   ///< S, the day of the operation
    QString product; ///< the chosen product as the window shows it
    DrugKind drug = DrugKind::Warfarin;
    bool checkOnSurgeryDay = false;  ///< "raccomanda INR/aPTT giorno intervento"
    bool checkBeforeHeparin = false; ///< "raccomanda INR prima dell'avvio eparina"
    ThromboticRisk risk = ThromboticRisk::Low;
    /// "intervento ad alto rischio emorragico": the full heparin dose waits 48 to 72 hours.
    bool highBleedingRisk = false;
    int dosesADay = 1;
    QString schedule;    ///< how the injections are spaced ("ogni 12 ore")
    QStringList restart; ///< how the three days after the operation read
    int separatorLength = 40;
};

/// One day of the plan.
struct SurgeryDay {
    QDate date;
    QStringList lines;  ///< what the day says, line by line
    int injections = 0; ///< heparin injections that day
    /// On the day of the operation: the hours after it when the first injection may go.
    std::optional<int> firstHourAfterSurgery;
};

/// The plan: its text for the text view, its page rows, and the control test.
struct SurgeryPlan {
    QList<SurgeryDay> days; ///< S - 4 to S + 3
    QString text;        ///< the introduction, the eight days and the control test
    QString pageRows;    ///< the page's day rows (markup)
    QDate controlDay;    ///< T: the INR control after the operation
    QString controlText; ///< "Eseguire un test di controllo  " and T

    /// The first day of the operation that leaves time for the plan: today + 6.
    static QDate earliestSurgery(const QDate &today) { return today.addDays(6); }
    /// The control test: two days after the operation, a weekend moved to Monday.
    static QDate controlTest(const QDate &surgery);
    /// The plan for the inputs (the checks of ESEGUI done before). With a high thrombotic
    /// risk (the bridging scheme) the last injection is on the morning of S - 1, about 24
    /// hours before the operation, and the heparin restarts 24 hours after it at the
    /// earliest (48 to 72 with a high bleeding risk); the prophylactic schemes stop at
    /// least 12 hours before and restart 6 to 12 hours after.
    static SurgeryPlan compila_referto(const SurgeryPlanInputs &in, const ProtocolPage &page);

    /// The document of the main window's text view: heading, title, patient, the plan
    /// and the signature lines.
    static QString document(const QString &heading, const QString &sex, const QString &patientName,
                            const SurgeryPlan &plan, const QDate &today, const QString &doctorName);
    /// The title the document shows in larger bold italics.
    static QString title();
    /// The page: head, the day rows, the control test and the release row.
    static QString page(const SurgeryPlan &plan, const ProtocolPage &page);
};
