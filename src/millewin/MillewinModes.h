#pragma once

#include "ConnectionString.h"

#include <QString>

class DiagnosticLog;
class MillewinConnection;
class Prompter;
class Settings;
struct MillewinAccount;

/// Which Millewin database Velk talks to: the opening at start-up and the commands of
/// "Allacciamento Mw" that choose the connection string for the next start.
namespace MillewinModes {

/// The string in force: "mw_connect" when stored, else the one built from `account`.
QString stringInForce(const Settings &settings, const MillewinAccount &account);

/// Opens `connection` with the string in force, leaving its trace in the log (never
/// the password). True when Millewin can be used for this run.
bool apri_millewin(MillewinConnection &connection, const Settings &settings, const MillewinAccount &account,
                   const DiagnosticLog &log);

/// One of the built-in modes: stored for the next start, and `inForce` becomes its
/// string.
void scegli_modo(const ConnectionString::Mode &mode, Settings &settings, Prompter &prompter,
                 QString &inForce);

/// "Configura stringa connessione": a string typed by an expert, stored for the next
/// start. The password of the string in force is shown masked; left masked, it stays.
void configura_stringa(Settings &settings, Prompter &prompter, const QString &inForce);

} // namespace MillewinModes
