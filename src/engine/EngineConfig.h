#pragma once

#include <QChar>
#include <QString>
#include <array>

class ServiceDb;

/// One of the report's configurable messages and whether it is printed.
struct ReportMessage {
    QString text;
    bool on = false;
};

/// How the text report lays out the schedule (the print settings).
struct ReportLayout {
    bool doseColumn = false;    ///< "indicazione in milligrammi": mg label after each day
    bool doubleSpacing = false; ///< "interlinea": an empty line between days
    bool separatorLine = false; ///< "linea di separazione": a row of dashes between days
    int separatorLength = 40;   ///< dashes in that row

    /// The print settings of the service database (`tb_stampa` 2 to 5) the report text
    /// follows, as the program reads them.
    static ReportLayout read(const ServiceDb &db);
};

/// The practice's settings the dose engine reads: the configuration records of the
/// service database as the program holds them in memory, and the print layout.
struct EngineConfig {
    /// Report messages 0 to 6 (records 4 to 10): heading, unchanged dose, changed in
    /// range, changed out of range, two closing texts, caption of the outcome.
    std::array<ReportMessage, 7> messages{};
    bool summaryLine = false; ///< record 19: print the INR and dose summary line

    /// Control intervals in days: slots 0-5 from records 11 to 16 (stable, slight
    /// variations, unstable; each in range / out of range), 6 for the vitamin-K alert,
    /// 7 unused, 8 for a very high INR.
    std::array<int, 9> intervals{{30, 21, 21, 14, 14, 7, 2, 1, 1}};

    bool confirmCalculation = true; ///< record 17: show the confirmation window
    bool confirmNextControl = true; ///< record 18: show the next-control window
    int extraDays = 0;              ///< record 42: days the schedule runs past the control
    bool minimiseReentry = false;   ///< record 48: default of the minimise switch
    QString bleedingTextUpTo9;      ///< record 50
    QString bleedingTextAbove9;     ///< record 51

    QString doctorName; ///< the current doctor, signed under the report
    QChar decimalSeparator = QLatin1Char(',');
    ReportLayout layout;

    /// Reads the records from the service database. Message 0 becomes the doctor's name
    /// when its stored text is shorter than 5 characters.
    static EngineConfig fromServiceDb(const ServiceDb &db, const QString &doctorName = {});
};
