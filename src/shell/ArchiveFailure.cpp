#include "ArchiveFailure.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "FailureReport.h"
#include "Session.h"

namespace ArchiveFailure {

PromptMessage readMessage(const Database *archive, const QString &what, const QString &driverText,
                          const QString &consequence)
{
    const QString reason = driverText.trimmed().isEmpty() ? QStringLiteral("nessuna risposta dal database")
                                                          : driverText.trimmed();
    QString text;
    QString title;
    if (archive && archive->connectionLost()) {
        title = QStringLiteral("Server dell'archivio non raggiungibile");
        text = QStringLiteral(
                   "Il collegamento con il server dell'archivio si è interrotto: non è stato possibile "
                   "leggere ") +
               what + QStringLiteral(".");
        if (!consequence.isEmpty())
            text += QLatin1Char('\n') + consequence;
        text += QStringLiteral(
                    "\nVelk si ricollegherà da solo alla prossima operazione, appena il server sarà di "
                    "nuovo disponibile.\n(") +
                reason + QLatin1Char(')');
    } else {
        title = QStringLiteral("Errore di lettura dell'archivio");
        text = QStringLiteral("Errore di lettura dell'archivio: non è stato possibile leggere ") + what +
               QStringLiteral(".");
        if (!consequence.isEmpty())
            text += QLatin1Char('\n') + consequence;
        text +=
            QStringLiteral(
                "\nL'archivio potrebbe essere danneggiato: conviene ripristinare una copia di backup.\n(") +
            reason + QLatin1Char(')');
    }
    return {text, title, PromptButtons::Ok, PromptIcon::Critical};
}

QString saveReason(const Database *archive, const QString &driverText)
{
    const QString reason = driverText.trimmed();
    if (archive && archive->connectionLost())
        return QStringLiteral("il collegamento con il server dell'archivio si è interrotto") +
               (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')) +
               QStringLiteral(".\nIl referto resta sullo schermo: Velk si ricollegherà da solo alla prossima "
                              "operazione, e potrete salvarlo di nuovo.");
    return reason.isEmpty() ? QStringLiteral("il database non ha dato spiegazioni") : reason;
}

void report(Session &session, Prompter &prompter, const QString &where, const QString &what,
            const QString &driverText, const QString &consequence)
{
    const Database *archive = session.archive() ? &session.archive()->database() : nullptr;
    FailureReport::show(prompter, &session.log(), where, readMessage(archive, what, driverText, consequence));
}

} // namespace ArchiveFailure
