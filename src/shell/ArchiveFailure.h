#pragma once

#include "Prompter.h"

#include <QString>

class Database;
class Session;

/// A read of the archive that failed, told by its real cause: the server of a shared
/// archive that went away, or a read error with the driver's text. Never an empty list
/// or a patient without readings.
namespace ArchiveFailure {

/// The message: what could not be read (`what`, "l'elenco dei pazienti"), what follows
/// from it (`consequence`, may be empty) and the driver's text.
PromptMessage readMessage(const Database *archive, const QString &what, const QString &driverText,
                          const QString &consequence = {});

/// Why a write was refused, for the message: the driver's text, and the lost server said
/// to be one (the driver says nothing when its connection is already closed).
QString saveReason(const Database *archive, const QString &driverText);

/// Shows the message, logs it under `where` and prints it on standard error.
void report(Session &session, Prompter &prompter, const QString &where, const QString &what,
            const QString &driverText, const QString &consequence = {});

} // namespace ArchiveFailure
