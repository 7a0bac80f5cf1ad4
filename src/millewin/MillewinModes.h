#pragma once

#include "ConnectionString.h"

#include <QString>

class DiagnosticLog;
class MillewinConnection;
class Prompter;
class QSqlDatabase;
class SecretStore;
class Settings;
struct MillewinAccount;

/// Which Millewin database Velk talks to: the opening at start-up and the commands of
/// "Allacciamento Mw" that choose the connection string for the next start. The
/// settings keep a string without its password; the password is in the user's secret
/// store, like the account's.
namespace MillewinModes {

/// The secret store's key of the password of the string kept under the settings key
/// `settingKey` ("mw_connect", "mw_connect_def").
QString secretKey(const QString &settingKey);

/// The string in force: "mw_connect" when stored (with its password from `secrets`),
/// else the one built from `account`.
QString stringInForce(const Settings &settings, const MillewinAccount &account,
                      SecretStore *secrets = nullptr);

/// True when the string in force wants a password this user's store does not hold: a
/// data folder shared by several desktop accounts, each with a store of its own.
bool passwordMissing(const Settings &settings, const MillewinAccount &account, SecretStore &secrets);

/// What the doctor reads when a Millewin command needs the password he has not set.
QString passwordMissingMessage();

/// Opens `connection` with the string in force, leaving its trace in the log (never
/// the password). True when Millewin can be used for this run.
bool apri_millewin(MillewinConnection &connection, const Settings &settings, const MillewinAccount &account,
                   const DiagnosticLog &log, SecretStore *secrets = nullptr);

/// One of the built-in modes: stored for the next start (its password in `secrets`),
/// and `inForce` becomes its string.
void scegli_modo(const ConnectionString::Mode &mode, Settings &settings, SecretStore &secrets,
                 Prompter &prompter, QString &inForce);

/// "Configura stringa connessione": a string typed by an expert, stored for the next
/// start without its password, which goes to `secrets`. The password of the string in
/// force is shown masked; left masked, it stays.
void configura_stringa(Settings &settings, SecretStore &secrets, Prompter &prompter, const QString &inForce);

/// Once: a password an older Velk left in clear in the settings ("mw_connect",
/// "mw_connect_def") or in the service database's Millewin account goes into `secrets`
/// and is removed from where it was, each move logged. A password that cannot be kept
/// in the store stays where it is (and the failure is logged).
void moveClearPasswords(Settings &settings, SecretStore &secrets, const QSqlDatabase &service,
                        const DiagnosticLog &log);

} // namespace MillewinModes
