#include "MillewinModes.h"

#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "MillewinAccount.h"
#include "MillewinConnection.h"
#include "Prompter.h"
#include "SecretStore.h"
#include "Settings.h"

namespace {
const QString kConfig = QStringLiteral("Config");
const QString kCrLf = QStringLiteral("\r\n");
const QString kConnect = QStringLiteral("mw_connect");
const QString kConnectDef = QStringLiteral("mw_connect_def");

// Keeps `connect` under `key`: the string without its password in the settings, the
// password in the store. False (nothing stored) when the store refuses it.
bool keep(Settings &settings, SecretStore &secrets, const QString &key, const QString &connect,
          QString *error)
{
    if (ConnectionString::hasPasswordPart(connect) &&
        !secrets.write(MillewinModes::secretKey(key), ConnectionString::password(connect), error))
        return false;
    settings.setValue(kConfig, key, ConnectionString::withoutPassword(connect));
    return true;
}

} // namespace

namespace MillewinModes {

QString secretKey(const QString &settingKey)
{
    return QStringLiteral("millewin/") + settingKey;
}

QString stringInForce(const Settings &settings, const MillewinAccount &account, SecretStore *secrets)
{
    if (!settings.contains(kConfig, kConnect))
        return ConnectionString::fromAccount(account.userid, account.password);
    const QString stored = settings.value(kConfig, kConnect, QString());
    // A password still written in the string (it could not be moved) is used as it is.
    if (!secrets || !ConnectionString::password(stored).isEmpty())
        return stored;
    const std::optional<QString> password = secrets->read(secretKey(kConnect));
    return password ? ConnectionString::withPassword(stored, *password) : stored;
}

bool passwordMissing(const Settings &settings, const MillewinAccount &account, SecretStore &secrets)
{
    if (!settings.contains(kConfig, kConnect))
        return !account.userid.isEmpty() && account.password.isEmpty();
    const QString stored = settings.value(kConfig, kConnect, QString());
    return ConnectionString::hasPasswordPart(stored) && ConnectionString::password(stored).isEmpty() &&
           !secrets.read(secretKey(kConnect));
}

QString passwordMissingMessage()
{
    return QStringLiteral(
        "password dell'account Millewin non impostata per questo utente: Shift+Ctrl+Alt+F11");
}

bool apri_millewin(MillewinConnection &connection, const Settings &settings, const MillewinAccount &account,
                   const DiagnosticLog &log, SecretStore *secrets)
{
    log.write(QStringLiteral(">[start: frm_load]preparazione test verifica presenza millewin"));
    QString error;
    if (connection.open(stringInForce(settings, account, secrets), &error)) {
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

void scegli_modo(const ConnectionString::Mode &mode, Settings &settings, SecretStore &secrets,
                 Prompter &prompter, QString &inForce)
{
    QString error;
    if (!keep(settings, secrets, kConnect, mode.connect, &error)) {
        prompter.inform(QStringLiteral("Impossibile conservare la password della connessione:") + kCrLf +
                            error,
                        QString(), PromptIcon::Critical);
        return;
    }
    inForce = mode.connect;
    settings.setValue(kConfig, QStringLiteral("millemode"), mode.name);
    prompter.inform(mode.message + kCrLf +
                    QStringLiteral("Riavviare Velk per rendere effettiva la modifica"));
}

void configura_stringa(Settings &settings, SecretStore &secrets, Prompter &prompter, const QString &inForce)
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
    QString error;
    if (!keep(settings, secrets, kConnect, ConnectionString::unmasked(*typed, inForce), &error) ||
        !keep(settings, secrets, kConnectDef, inForce, &error)) {
        prompter.inform(QStringLiteral("Impossibile conservare la password della connessione:") + kCrLf +
                            error,
                        QString(), PromptIcon::Critical);
        return;
    }
    prompter.inform(QStringLiteral("Le modifiche saranno esecutive al riavvio del programma"));
}

void moveClearPasswords(Settings &settings, SecretStore &secrets, const QSqlDatabase &service,
                        const DiagnosticLog &log)
{
    const QString where = QStringLiteral("start:frm_load");
    for (const QString &key : {kConnect, kConnectDef}) {
        if (!settings.contains(kConfig, key))
            continue;
        const QString stored = settings.value(kConfig, key, QString());
        if (ConnectionString::password(stored).isEmpty())
            continue;
        QString error;
        if (keep(settings, secrets, key, stored, &error))
            log.write(QStringLiteral(">[") + where +
                      QStringLiteral("]password della stringa di connessione "
                                     "Millewin (") +
                      key + QStringLiteral(") spostata dalle impostazioni nell'archivio delle password"));
        else
            FailureReport::trace(&log, where,
                                 QStringLiteral("password della stringa di connessione Millewin (") + key +
                                     QStringLiteral(") lasciata nelle impostazioni: ") + error);
    }
    settings.sync();
    QString error;
    const MillewinAccount::Move moved = MillewinAccount::moveTablePassword(service, secrets, &error);
    if (moved == MillewinAccount::Move::Moved)
        log.write(QStringLiteral(">[") + where +
                  QStringLiteral("]password dell'account Millewin spostata dal database di servizio "
                                 "nell'archivio delle password"));
    else if (moved == MillewinAccount::Move::Failed)
        FailureReport::trace(
            &log, where,
            QStringLiteral("password dell'account Millewin lasciata nel database di servizio: ") + error);
}

} // namespace MillewinModes
