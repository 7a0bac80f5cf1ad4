#include "MillewinModes.h"

#include "DiagnosticLog.h"
#include "MillewinAccount.h"
#include "MillewinConnection.h"
#include "Prompter.h"
#include "Settings.h"

namespace {
const QString kConfig = QStringLiteral("Config");
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

namespace MillewinModes {

QString stringInForce(const Settings &settings, const MillewinAccount &account)
{
    return settings.value(kConfig, QStringLiteral("mw_connect"),
                          ConnectionString::fromAccount(account.userid, account.password));
}

bool apri_millewin(MillewinConnection &connection, const Settings &settings, const MillewinAccount &account,
                   const DiagnosticLog &log)
{
    log.write(QStringLiteral(">[start: frm_load]preparazione test verifica presenza millewin"));
    QString error;
    if (connection.open(stringInForce(settings, account), &error)) {
        log.write(QStringLiteral(">[start:frm_load]collegamento a mille.db riuscito"));
        return true;
    }
    log.write(QStringLiteral(">[start:frm_load]collegamento a mille.db non riuscito"));
    // The driver's reason on a line of its own, for whoever looks after the link.
    QString reason = error.simplified();
    if (!reason.isEmpty())
        log.write(QStringLiteral(">[start:frm_load]"), reason);
    return false;
}

void scegli_modo(const ConnectionString::Mode &mode, Settings &settings, Prompter &prompter, QString &inForce)
{
    settings.setValue(kConfig, QStringLiteral("mw_connect"), mode.connect);
    inForce = mode.connect;
    settings.setValue(kConfig, QStringLiteral("millemode"), mode.name);
    prompter.inform(mode.message + kCrLf +
                    QStringLiteral("Riavviare Velk per rendere effettiva la modifica"));
}

void configura_stringa(Settings &settings, Prompter &prompter, const QString &inForce)
{
    if (prompter.ask({QStringLiteral("Attenzione-Funzione riservata ad utenti esperti !") + kCrLf +
                          QStringLiteral("Procedere?"),
                      QStringLiteral("Connessione Database Millewin"), PromptButtons::YesNoCancel,
                      PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    const std::optional<QString> typed =
        prompter.input(QStringLiteral("Inserire stringa"), QStringLiteral("Scambio dati con Millewin"),
                       ConnectionString::masked(inForce));
    if (!typed || typed->size() < 10)
        return;
    settings.setValue(kConfig, QStringLiteral("mw_connect"), ConnectionString::unmasked(*typed, inForce));
    settings.setValue(kConfig, QStringLiteral("mw_connect_def"), inForce);
    prompter.inform(QStringLiteral("Le modifiche saranno esecutive al riavvio del programma"));
}

} // namespace MillewinModes
