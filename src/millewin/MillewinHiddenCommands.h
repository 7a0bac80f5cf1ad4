#pragma once

#include <QString>
#include <functional>
#include <optional>

class Prompter;
class QSqlDatabase;
class SecretStore;
class ServiceDb;

/// Two undocumented commands of the access-password window that set up the Millewin
/// side of a workstation.
namespace MillewinHiddenCommands {

/// Replaces the Millewin database account from which the default connection string is
/// built (used from the next start). The password is asked through `askPassword` (a box
/// that hides what is typed; the prompter's input when none is given) and never shows.
using PasswordAsker = std::function<std::optional<QString>(const QString &text, const QString &title)>;
void sostituisci_account(Prompter &prompter, const QSqlDatabase &service, SecretStore &secrets,
                         const PasswordAsker &askPassword = {});

/// Stores the choice between Millewin's native data source and Velk's default one
/// (configuration record 57), read at the next start.
void scegli_origine_dati(Prompter &prompter, ServiceDb &service);

} // namespace MillewinHiddenCommands
