#include "AccessControl.h"

#include "AccessDialogs.h"
#include "FailureReport.h"
#include "PasswordMarks.h"
#include "PasswordStore.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "UserStore.h"

#include <QFileInfo>

AccessControl::AccessControl(ServiceDb &service, Settings &settings, Prompter &prompter,
                             AccessDialogs &dialogs, CuePlayer *cues)
    : m_service(service), m_settings(settings), m_prompter(prompter), m_dialogs(dialogs), m_cues(cues)
{
}

std::optional<AccessGranted> AccessControl::startUp(bool passwordSkip)
{
    UserStore users(m_service);
    QStringList names = users.names();
    if (UserStore::count(names) == 0) {
        // A new data folder (or an older service database): the doctor names himself
        // once; every report is signed with that name.
        const std::optional<QStringList> given = m_dialogs.askUserNames();
        if (!given || UserStore::count(*given) == 0)
            return std::nullopt;
        QString error;
        if (!users.setNames(*given, &error)) {
            m_prompter.inform(QStringLiteral("Impossibile registrare i nomi degli utenti:\n") + error,
                              QStringLiteral("Attenzione"), PromptIcon::Critical);
            return std::nullopt;
        }
        names = users.names();
    }

    // The first user is the current one until the user list chooses another.
    const int count = UserStore::count(names);
    AccessGranted granted;
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty()) {
            granted.user = userNumber(i, count);
            granted.doctorName = names[i];
            break;
        }

    PasswordStore passwords(m_settings, &m_service);
    // A password kept as typed by an older settings file does not stay on disk.
    passwords.upgradeClearValues();
    if (passwordSkip)
        return granted;

    if (count >= 2) {
        const std::optional<int> chosen = m_dialogs.chooseUser(names);
        if (!chosen)
            return std::nullopt;
        granted.user = *chosen;
        granted.doctorName = names.value(*chosen - 1);
    }

    // The data folder knows whether this user has a password: settings that have lost it
    // (removed, damaged, or another settings file) do not make a new one possible.
    const PasswordMarks marks(m_service);
    const bool hashInSettings = passwords.hasValidHash(granted.user);
    if (marks.isSet(granted.user) && !hashInSettings) {
        FailureReport::show(m_prompter, m_log, QStringLiteral("start:password"),
                            {recoveryMessage(granted.user, granted.doctorName, m_settings.path(),
                             QFileInfo(m_service.path()).absolutePath()),
                             QStringLiteral("Procedura di sicurezza"), PromptButtons::Ok, PromptIcon::Critical});
        return std::nullopt;
    }
    if (!hashInSettings &&
        m_prompter.ask({QStringLiteral("Attenzione\nNessuna password attualmente impostata.\n"
                                       "In ossequio alla normativa vigente è indispensabile settare una "
                                       "password valida"),
                        QStringLiteral("Procedura di sicurezza"), PromptButtons::OkCancel,
                        PromptIcon::Warning}) != PromptAnswer::Ok)
        return std::nullopt;
    PasswordCheck check(passwords, m_prompter, granted.user, PasswordCheck::Purpose::StartUp, m_cues);
    if (m_dialogs.runPasswordWindow(check, granted.doctorName) != PasswordCheck::Outcome::Accepted)
        return std::nullopt;
    // A password set before the data folder kept the fact (an earlier Velk) is recorded now.
    if (!marks.isSet(granted.user))
        PasswordMarks(m_service).set(granted.user);
    return granted;
}

QString AccessControl::recoveryMessage(int user, const QString &name, const QString &settingsPath,
                                       const QString &dataFolder)
{
    const int number = qMax(1, user);
    return QStringLiteral("Per l'utente %1 (%2) è impostata una password di accesso, ma le impostazioni di Velk in "
                          "uso (%3) non la contengono o sono danneggiate.\n"
                          "Per sicurezza Velk non propone di impostarne una nuova: chi amministra questo computer "
                          "può azzerarla con il comando\n"
                          "  velk-cli reset-password --home %4 --user %1\n"
                          "(vedere il manuale, \"Password di accesso\").\n"
                          "Il programma adesso terminerà")
        .arg(number)
        .arg(name, settingsPath, dataFolder);
}
