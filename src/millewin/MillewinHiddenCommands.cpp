#include "MillewinHiddenCommands.h"

#include "ConnectionString.h"
#include "MillewinAccount.h"
#include "Prompter.h"
#include "SecretStore.h"
#include "ServiceDb.h"

namespace MillewinHiddenCommands {

void sostituisci_account(Prompter &prompter, const QSqlDatabase &service, SecretStore &secrets,
                         const PasswordAsker &askPassword)
{
    const QString title = QStringLiteral("Accesso database Millewin");
    const std::optional<QString> user =
        prompter.input(QStringLiteral("inserire userid database Millewin®"), title);
    if (!user || user->isEmpty())
        return;
    const QString passwordPrompt = QStringLiteral("inserire password database Millewin®");
    const std::optional<QString> password =
        askPassword ? askPassword(passwordPrompt, title) : prompter.input(passwordPrompt, title);
    if (!password || password->isEmpty())
        return;
    const QString cr = QStringLiteral("\r");
    if (prompter.ask({QStringLiteral("Accettare") + cr + QStringLiteral("nuovo userid: ") + *user + cr +
                          QStringLiteral("nuova password: ") + ConnectionString::mask() + cr +
                          QStringLiteral("attenzione: l'accesso sarà possibile solo con dati corretti"),
                      QString(), PromptButtons::OkCancel, PromptIcon::Question}) != PromptAnswer::Ok)
        return;
    QString error;
    if (!MillewinAccount::write(service, secrets, {*user, *password}, &error)) {
        prompter.inform(QStringLiteral("Impossibile salvare l'account del database Millewin:\n") + error,
                        title, PromptIcon::Critical);
        return;
    }
    prompter.inform(QStringLiteral("Aggiornamento eseguito. Uscite dal programma e rilanciatelo"));
}

void scegli_origine_dati(Prompter &prompter, ServiceDb &service)
{
    const bool native =
        prompter.ask(
            {QStringLiteral("Scegliere SI per connessione a MW in modalità nativa  - NO per connessione "
                            "default di Velk"),
             QStringLiteral("funzione speciale non documentata"), PromptButtons::YesNoCancel,
             PromptIcon::None}) == PromptAnswer::Yes;
    if (!service.setSwitch(57, native)) {
        prompter.inform(QStringLiteral("Impossibile salvare la scelta nel database di servizio"), QString(),
                        PromptIcon::Critical);
        return;
    }
    prompter.inform(
        native ? QStringLiteral("Comunicazione ODBC impostata sul DSN 'Mille'. Modalità operativa al "
                                "prossimo avvio del programma.")
               : QStringLiteral("Comunicazione ODBC impostata sul DSN 'bridgemw'. Modalità operativa al "
                                "prossimo avvio del programma."));
}

} // namespace MillewinHiddenCommands
