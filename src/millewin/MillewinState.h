#pragma once

#include "MillewinConnection.h"
#include "MillewinLink.h"

#include <QString>
#include <memory>

/// The Millewin link's state for one run of the program.
struct MillewinState {
    /// The connection opened at start-up (closed when the opening failed).
    std::unique_ptr<MillewinConnection> connection = std::make_unique<MillewinConnection>();
    /// `mw_attivo`: the connection opened at start-up; set once for the run.
    bool mw_attivo = false;
    /// `mw_login_ok`: the user proved to be one of Millewin's users in this run.
    bool mw_login_ok = false;
    /// Wrong Millewin passwords typed in this run (never reset).
    int wrongAttempts = 0;
    /// `MillewinLink`: the Millewin patient being imported or linked; emptied by every
    /// reset of the main window.
    MillewinLink link;
    /// The connection string in force (as read at start-up, or as a mode command set it).
    QString inForce;
    /// The string in force wants a password this user's secret store does not hold (a
    /// data folder shared by several desktop accounts).
    bool passwordMissing = false;
    /// Results wait in the queue because Millewin did not answer: the next statement
    /// that succeeds sends them.
    bool awaitingConnection = false;
    /// The queue is being sent (a sending never starts another).
    bool sending = false;
};
