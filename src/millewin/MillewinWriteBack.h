#pragma once

#include "PendingWriteBack.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class DiagnosticLog;
class MillewinConnection;
class MillewinOutbox;
class Prompter;
struct MillewinState;

/// The reading just stored, as the write-back to Millewin needs it: every value read
/// back from the archive, whatever document composed it.
struct WriteBackReading {
    QString patientId;        ///< the archive patient
    int readingCodice = 0;    ///< the archive reading
    bool milleImport = false; ///< the patient is linked to Millewin
    QString milleCodice;
    QString milleProblemCode;
    bool abandoned = false; ///< the calculation was abandoned at its confirmation
    QDate date;             ///< the reading's date (the day written); `now`'s when invalid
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
    QDateTime now;      ///< when it was stored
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
        NotDue,         ///< not linked, or abandoned: nothing asked, nothing written
        Declined,       ///< the doctor answered No to the question
        NothingChosen,  ///< neither table is ticked (the doctor was told)
        PatientGone,    ///< no longer in Millewin: dropped, the caller removes the link
        NoCatalogueRow, ///< the exam is missing from the catalogue: it waits
        Failed,         ///< Millewin refused it: nothing written, it waits
        Unreachable,    ///< Millewin did not answer: it waits
        Held,           ///< an earlier result of the same patient is not written yet: it waits
        AlreadyWritten, ///< an earlier sending had reached Millewin: taken out of the queue
        Written,
    };
    Outcome outcome = Outcome::NotDue;
    QString error;
    QString headline;       ///< for the doctor, before `error`, when it failed
    QString rowId1, rowId2; ///< the master (and diary) row and the INR row
    /// Queued results of patients no longer in Millewin, dropped by this sending (this
    /// one among them when its patient is gone): their links are to be removed.
    QList<PendingWriteBack> dropped;
    int waiting = 0; ///< results still in the queue afterwards

    /// True when the result stays in the queue.
    bool waits() const
    {
        return outcome == Outcome::NoCatalogueRow || outcome == Outcome::Failed ||
               outcome == Outcome::Unreachable || outcome == Outcome::Held;
    }
};

/// What a sending of the queue came to.
struct SendReport {
    bool read = true;                ///< false when the queue could not be read
    int written = 0;                 ///< entries that reached Millewin (or had already)
    QList<PendingWriteBack> dropped; ///< entries of patients gone from Millewin
    int failed = 0;                  ///< entries Millewin refused (they wait)
    bool unreachable = false;        ///< Millewin stopped answering: the rest waits
    QString reason;                  ///< why the last entry not written was not
    int remaining = 0;               ///< entries still waiting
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
/// Millewin did not answer: the result waits.
QString statusWaiting();
/// The result waits behind an earlier one, or Millewin refused it.
QString statusHeld();

/// The rows of a reading as they are to be written, with two fresh row identifiers.
PendingWriteBack compose(const WriteBackReading &reading, const WriteBackOptions &options);

/// What a sending may be told or asked on the way.
struct DeliveryHooks {
    /// Draws a row identifier (empty: `randomRowId`).
    std::function<QString()> drawRowId;
    /// Keeps row identifiers drawn again after a clash before the rows are written;
    /// false (with the reason) stops the sending.
    std::function<bool(const PendingWriteBack &, QString *)> keepRowIds;
    /// Called after the catalogue row was found, just before the rows are written.
    std::function<void()> beforeInsert;
};

/// Sends one reading's rows: the patient checked, the catalogue row read, the row
/// identifiers checked (rows already carrying them for this patient and time are an
/// earlier sending that reached Millewin), then every row in one transaction. Shows
/// nothing.
WriteBackResult deliver(MillewinConnection &connection, PendingWriteBack &entry,
                        const DeliveryHooks &hooks = {});

/// Sends the queued write-backs in the order stored, each in its own transaction and
/// taken out of the queue only after its commit; stops when Millewin does not answer.
/// A refused one waits and holds back the later ones of its patient; one whose patient
/// left Millewin is dropped. Every sending and every failure is logged (failures also
/// on standard error), except those of `skipLog`, whose caller reports them.
SendReport
trascrivi_in_attesa(MillewinConnection &connection, MillewinOutbox &outbox, const DiagnosticLog *log,
                    const DeliveryHooks &hooks = {}, int skipLog = 0,
                    const std::function<void(const PendingWriteBack &, const WriteBackResult &)> &each = {});

/// `aggiorna_millewin`: after the checks and the question, queues the reading's rows
/// (the two exam rows and the diary row, as ticked) and sends the queue at once when
/// the connection opened at start-up. `status` shows a text in the main window's status
/// line; the doctor is told of a refusal, and every failure is logged. Without an
/// `outbox` the rows are sent directly.
WriteBackResult aggiorna_millewin(MillewinState &millewin, MillewinOutbox *outbox,
                                  const WriteBackReading &reading, const WriteBackOptions &options,
                                  Prompter &prompter, const std::function<void(const QString &)> &status,
                                  const DiagnosticLog *log = nullptr);

} // namespace MillewinWriteBack
