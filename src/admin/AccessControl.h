#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class AccessDialogs;
class CuePlayer;
class DiagnosticLog;
class Prompter;
class ServiceDb;
class Settings;

/// Who is at the workstation, established at start-up.
struct AccessGranted {
    int user = 0;       ///< 0 with one user only, else 1 to 3
    QString doctorName; ///< the name of that user: the doctor who signs
};

/// The start-up steps of the users and the access password: the users' names (asked
/// when the service database names nobody), the choice among several users, and the
/// password check (or the setting of a first password) unless the check is skipped.
class AccessControl {
public:
    AccessControl(ServiceDb &service, Settings &settings, Prompter &prompter, AccessDialogs &dialogs,
                  CuePlayer *cues = nullptr);

    /// Nothing when the program must end (the doctor gave up, or the password was not
    /// accepted).
    std::optional<AccessGranted> startUp(bool passwordSkip);

    /// The user number of the `index`-th name (0-based) when `names` hold `count` users.
    static int userNumber(int index, int count) { return count < 2 ? 0 : index + 1; }

    /// Where the refusal of a user whose password the settings have lost is logged.
    void setLog(const DiagnosticLog *log) { m_log = log; }

    /// The settings (`settingsPath`) lost the password of a user who has one: what the
    /// doctor reads, with the administrator's way to a new one for `dataFolder`.
    static QString recoveryMessage(int user, const QString &name, const QString &settingsPath,
                                   const QString &dataFolder);

private:

    ServiceDb &m_service;
    Settings &m_settings;
    Prompter &m_prompter;
    AccessDialogs &m_dialogs;
    CuePlayer *m_cues;
    const DiagnosticLog *m_log = nullptr;
};
