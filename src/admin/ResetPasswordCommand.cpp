#include "ResetPasswordCommand.h"

#include "CommandOptions.h"
#include "DiagnosticLog.h"
#include "FolderLock.h"
#include "PasswordMarks.h"
#include "Paths.h"
#include "ServiceDb.h"
#include "UserStore.h"

#include <QFileInfo>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

namespace {

// Who ran the command, for the log: the system's account, not a name anyone can type.
QString systemUser()
{
    const uid_t uid = ::geteuid();
    const passwd *entry = ::getpwuid(uid);
    const QString name = entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
    return QStringLiteral("%1 (uid %2)").arg(name.isEmpty() ? QStringLiteral("?") : name).arg(uid);
}

} // namespace

QString resetPasswordCommandUsage()
{
    return QStringLiteral(
        "uso: velk-cli reset-password --home CARTELLA --user N\n\n"
        "Per l'amministratore del computer: la cartella dei dati dimentica che l'utente N (1-3; con\n"
        "un solo medico, 1) ha una password di accesso, e al prossimo avvio Velk chiederà di\n"
        "impostarne una nuova. Serve quando le impostazioni di Velk (Velk.ini) hanno perso la\n"
        "password: Velk allora non la lascia reimpostare a chiunque apra il programma. Se la\n"
        "password è stata dimenticata, togliere anche la riga pN dalla sezione [pw] di Velk.ini.\n"
        "Richiede il permesso di scrivere nella cartella dei dati, con Velk chiuso; l'azzeramento\n"
        "viene scritto nel registro velklog.txt.\n\n"
        "Stato d'uscita: 0 eseguito, 1 non eseguito (il motivo su standard error), 2 argomenti errati.\n");
}

int runResetPasswordCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<CommandOptions> options =
        readCommandOptions(args, {QStringLiteral("--home"), QStringLiteral("--user")}, {}, false, &error);
    auto bad = [&err](const QString &why) {
        err << "velk-cli reset-password: " << why << "\n" << resetPasswordCommandUsage();
        return 2;
    };
    if (!options)
        return bad(error);
    if (options->value(QStringLiteral("--home")).isEmpty())
        return bad(QStringLiteral("manca --home CARTELLA"));
    bool ok = false;
    const int user = options->value(QStringLiteral("--user")).toInt(&ok);
    if (!ok || user < 1 || user > UserStore::MaxUsers)
        return bad(QStringLiteral("--user deve essere un numero tra 1 e %1").arg(UserStore::MaxUsers));

    const QString folder = Paths::dataFolder(options->value(QStringLiteral("--home")));
    FolderLock lock(folder);
    const FolderLock::Outcome locked = lock.take(false);
    if (locked != FolderLock::Outcome::Taken) {
        err << "velk-cli reset-password: " << FolderLock::message(locked, folder) << "\n";
        return 1;
    }
    const QString servicePath = Paths::serviceFile(folder);
    std::unique_ptr<ServiceDb> service =
        QFileInfo::exists(servicePath) ? ServiceDb::open(servicePath, &error) : nullptr;
    if (!service) {
        err << "velk-cli reset-password: database di servizio non accessibile in " << folder
            << (error.isEmpty() ? QString() : QStringLiteral(": ") + error) << "\n";
        return 1;
    }
    const QStringList names = UserStore(*service).names();
    // With one doctor his number is 1, whatever place his name has.
    const QString name =
        UserStore::count(names) < 2 ? UserStore(*service).firstName() : names.value(user - 1);
    if (name.isEmpty() || (UserStore::count(names) < 2 && user != 1)) {
        err << "velk-cli reset-password: la cartella non ha un utente " << user << "\n";
        return 1;
    }
    PasswordMarks marks(*service);
    const bool had = marks.isSet(user);
    if (!marks.clear(user, &error)) {
        err << "velk-cli reset-password: " << error << "\n";
        return 1;
    }
    const DiagnosticLog log(Paths::logFile(folder), nullptr);
    log.write(
        QStringLiteral(">[velk-cli:reset-password]password dell'utente %1 (%2) azzerata dall'amministratore: "
                       "utente di sistema %3")
            .arg(user)
            .arg(name, systemUser()));
    out << (had ? QStringLiteral(
                      "La password dell'utente %1 (%2) è stata azzerata: al prossimo avvio Velk chiederà di "
                      "impostarne una nuova.\n")
                : QStringLiteral(
                      "Per l'utente %1 (%2) la cartella non registrava una password: nulla da azzerare; al "
                      "prossimo avvio vale la password delle impostazioni, se c'è.\n"))
               .arg(user)
               .arg(name);
    return 0;
}
