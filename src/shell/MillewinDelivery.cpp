#include "MillewinDelivery.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "FailureReport.h"
#include "MillewinOutbox.h"
#include "MillewinState.h"
#include "PatientRecordStore.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"

WriteBackOptions MillewinDelivery::options() const
{
    Session &s = m_session;
    WriteBackOptions o;
    o.exams = s.millewinExams;
    o.diary = s.millewinDiary;
    o.summary = s.millewinSummary;
    o.askFirst = s.config.askBeforeMillewin;
    o.diagnostic = s.diagnosticMode;
    o.mode = s.settings().value(QStringLiteral("Config"), QStringLiteral("millemode"));
    // The codes read at start-up: an edited one reaches the write-back at the next start.
    o.inrNtCode = s.writeBackInrNtCode;
    o.tpMwinCode = s.tpMwinCode;
    o.inrMwCode = &s.inrMwCode;
    return o;
}

SendReport MillewinDelivery::sendPending()
{
    Session &s = m_session;
    MillewinState &mw = s.millewin;
    if (!s.service() || mw.sending)
        return {};
    MillewinOutbox outbox(s.service()->db());
    mw.sending = true;
    const SendReport report = MillewinWriteBack::trascrivi_in_attesa(*mw.connection, outbox, &s.log());
    mw.sending = false;
    mw.awaitingConnection = report.unreachable;
    unlink(report.dropped);
    return report;
}

void MillewinDelivery::unlink(const QList<PendingWriteBack> &dropped)
{
    Session &s = m_session;
    if (!s.archive())
        return;
    for (const PendingWriteBack &e : dropped) {
        // Only while the patient is still linked to that Millewin patient: a link made
        // anew in the meantime stays.
        const QVariant linked = s.archive()->database().scalar(
            QStringLiteral("SELECT mille_codice FROM clienti WHERE id = ? AND mille_import = ?"),
            {e.patientId, true});
        if (linked.toString() != e.milleCodice)
            continue;
        QString error;
        if (PatientRecordStore(*s.archive()).unlinkMillewin(e.patientId, &error))
            s.log().write(QStringLiteral(">[start:aggiorna_millewin]paziente non presente in Millewin: "
                                         "collegamento rimosso ") +
                          e.milleCodice);
        else
            FailureReport::trace(&s.log(), QStringLiteral("start:aggiorna_millewin"),
                                 QStringLiteral("collegamento a Millewin non rimosso: ") + error);
        if (s.pazienteCaricato && s.patient.currentId == e.patientId)
            s.patient.clearMillewinLink();
    }
}

int MillewinDelivery::waiting() const
{
    return m_session.service() ? MillewinOutbox(m_session.service()->db()).count() : 0;
}
