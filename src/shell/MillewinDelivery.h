#pragma once

#include "MillewinWriteBack.h"

#include <QList>

class Session;

/// The write-back's side of a run: its set-up on this workstation, and the sending of
/// the results waiting for Millewin (at start-up, after Millewin answers again, and on
/// the doctor's command). Results of patients gone from Millewin are dropped and those
/// patients lose their link.
class MillewinDelivery {
public:
    explicit MillewinDelivery(Session &session) : m_session(session) {}

    /// The set-up as read at start-up (tables, question, diagnostic mode, exam codes).
    WriteBackOptions options() const;
    /// Sends the queue in the order stored (opening the connection again when needed).
    SendReport sendPending();
    /// Patients whose Millewin patient is gone lose their link, in the archive and in
    /// hand; each is logged.
    void unlink(const QList<PendingWriteBack> &dropped);
    /// Results waiting for Millewin.
    int waiting() const;

private:
    Session &m_session;
};
