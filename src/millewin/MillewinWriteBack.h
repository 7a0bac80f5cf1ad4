#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class Prompter;
struct MillewinState;

/// The reading just stored, as the write-back to Millewin needs it.
struct WriteBackReading {
    bool milleImport = false; ///< the patient is linked to Millewin
    QString milleCodice;
    QString milleProblemCode;
    bool abandoned = false; ///< the calculation was abandoned at its confirmation
    float lastInr = 0;
    float previousInr = 0;
    float currentDose = 0;
    float newDose = 0;
    QDate nextControl;
    float coverage = 0; ///< percent
    bool inRange = false;
    int stability = 0;  ///< 1 stable, 2 slight variations, 3 unstable
    float rangeMin = 0; ///< the patient's own range
    float rangeMax = 0;
    QString reportText; ///< the report as plain text
    QDateTime now;
};

/// How the write-back is set up on this workstation.
struct WriteBackOptions {
    bool exams = true;     ///< "Accertamenti": the two exam rows
    bool diary = true;     ///< "Diario (prospetto completo)": the diary row
    bool summary = true;   ///< "Diario (sintetico)": the diary carries the summary
    bool askFirst = false; ///< record 20: ask before writing
    bool diagnostic = false;
    QString mode;       ///< "millemode", for the diagnostic message's title
    QString inrNtCode;  ///< "INR_NT_Code" as read at start-up
    QString tpMwinCode; ///< "TP_MWIN_Code" as read at start-up
    /// "INR_MW_Code" in memory: the diagnostic message shows it; it reads "2631", the code
    /// the INR row carries, after the first write-back.
    QString *inrMwCode = nullptr;
    /// Draws one row identifier; empty: seven characters of `rowIdAlphabet`.
    std::function<QString()> drawRowId;
};

/// What came of a write-back.
struct WriteBackResult {
    enum class Outcome {
        NotDue,         ///< not linked, abandoned, no connection: nothing asked, nothing written
        Declined,       ///< the doctor answered No to the question
        NothingChosen,  ///< neither table is ticked (the doctor was told)
        PatientGone,    ///< no longer in Millewin: the caller removes the link
        NoCatalogueRow, ///< the exam is missing from the catalogue (the doctor was told)
        Failed,         ///< a statement failed: nothing written (the doctor was told why)
        Written,
    };
    Outcome outcome = Outcome::NotDue;
    QString error;
    QString rowId1, rowId2; ///< the master (and diary) row and the INR row
};

namespace MillewinWriteBack {

/// The characters a row identifier is drawn from (95 places, "+" twice).
QString rowIdAlphabet();
/// Seven characters drawn uniformly from `rowIdAlphabet` (the generator is seeded once
/// per run by the system).
QString randomRowId();

/// The summary text of the master row (and of the short diary).
QString summary(const WriteBackReading &reading);
/// The normal range shown with the result: "(2,0 - 3,0)".
QString normalRange(float min, float max);
/// `ac_out`: "0" in range, else "1" for a stable or slightly varying INR, "2" unstable.
QString outOfRange(bool inRange, int stability);

/// Status-line texts.
QString statusBusy();
QString statusDone();
QString statusUnlinked();

/// `aggiorna_millewin`: writes the reading into the patient's Millewin chart (two exam
/// rows and the diary row, as ticked) in one transaction. `status` shows a text in the
/// main window's status line.
WriteBackResult aggiorna_millewin(MillewinState &millewin, const WriteBackReading &reading,
                                  const WriteBackOptions &options, Prompter &prompter,
                                  const std::function<void(const QString &)> &status);

} // namespace MillewinWriteBack
