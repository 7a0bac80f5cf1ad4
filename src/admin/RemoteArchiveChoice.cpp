#include "RemoteArchiveChoice.h"

#include "ArchiveLocation.h"
#include "Database.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Settings.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>

namespace {

const QString kStart = QStringLiteral("start");

} // namespace

RemoteArchiveChoice::RemoteArchiveChoice(Settings &settings, ServiceDb &service, Prompter &prompter,
                                         ArchiveLocationState &location)
    : m_settings(settings), m_service(service), m_prompter(prompter), m_location(location),
      m_isNetwork(&RemoteArchiveChoice::onNetworkFileSystem)
{
    m_remote = m_settings.value(kStart, QStringLiteral("arc_remote")).trimmed() == QLatin1String("1");
    m_path = m_settings.value(kStart, QStringLiteral("arc_remote_path"));
    if (m_path.trimmed().isEmpty())
        m_path = m_service.record(45).testo;
    m_autoLocal = m_service.record(46).switchOn;
}

bool RemoteArchiveChoice::onNetworkFileSystem(const QString &path)
{
    QFileInfo info(path);
    const QStorageInfo storage(info.exists() ? info.absoluteFilePath() : info.absolutePath());
    if (!storage.isValid())
        return false;
    const QString type = QString::fromLatin1(storage.fileSystemType()).toLower();
    static const char *network[] = {"nfs",   "cifs",   "smb",         "fuse.sshfs",     "sshfs", "9p",
                                    "afs",   "ceph",   "glusterfs",   "fuse.glusterfs", "davfs", "fuse.davfs",
                                    "ncpfs", "lustre", "fuse.rclone", "beegfs",         "gpfs"};
    for (const char *n : network)
        if (type.startsWith(QLatin1String(n)))
            return true;
    return false;
}

void RemoteArchiveChoice::fileChosen(const std::optional<QString> &file)
{
    if (!file || file->trimmed().isEmpty()) {
        m_prompter.inform(QStringLiteral("connessione con archivio remoto non effettuata ") +
                          QStringLiteral("(nessun file scelto)"));
        return;
    }
    m_path = *file;
}

bool RemoteArchiveChoice::addressTyped(const QString &address)
{
    const QString text = address.trimmed();
    const QUrl url(text);
    if (!Database::isPostgresUrl(text) || !url.isValid() || url.host().isEmpty() || url.path().size() < 2) {
        m_prompter.inform(
            QStringLiteral("connessione con archivio remoto non effettuata: l'indirizzo deve avere "
                           "la forma postgresql://utente@server:5432/velk"),
            QStringLiteral("Attenzione"), PromptIcon::Warning);
        return false;
    }
    if (Database::hasPassword(text)) {
        // The password would stay in the settings and in the log (in the user part or in
        // the query alike): libpq takes it from the user's ~/.pgpass instead.
        m_prompter.inform(
            QStringLiteral("La password non va scritta nell'indirizzo: indicarla nel file ~/.pgpass "
                           "dell'utente (server:porta:database:utente:password)."),
            QStringLiteral("Attenzione"), PromptIcon::Warning);
        return false;
    }
    m_path = text;
    return true;
}

bool RemoteArchiveChoice::chooseRemote()
{
    if (m_path.trimmed().isEmpty()) {
        m_prompter.inform(
            QStringLiteral("Indicare prima l'archivio remoto: \"localizza db remoto\" o un indirizzo "
                           "PostgreSQL."),
            QStringLiteral("Attenzione"), PromptIcon::Warning);
        return false;
    }
    // A PostgreSQL archive is remote by its nature; a file is asked about when it does
    // not lie on a network share or is not an archive by its name.
    if (!Database::isPostgresUrl(m_path) &&
        (!m_isNetwork(m_path) || QFileInfo(m_path).fileName() != QLatin1String("arc2003.db")) &&
        m_prompter.ask(
            {QStringLiteral("il percorso del file arc2003.db appare di tipo locale\nprocedere ugualmente?"),
             QStringLiteral("Warning"), PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    m_settings.setValue(kStart, QStringLiteral("arc_remote_path"), m_path);
    m_settings.setValue(kStart, QStringLiteral("arc_remote"), QStringLiteral("1"));
    m_remote = true;
    restartNotice();
    return true;
}

void RemoteArchiveChoice::chooseLocal()
{
    m_settings.setValue(kStart, QStringLiteral("arc_remote"), QStringLiteral("0"));
    m_service.setSwitch(45, false);
    m_remote = false;
    restartNotice();
}

void RemoteArchiveChoice::restartNotice()
{
    m_prompter.inform(
        QStringLiteral("L'eventuale modifica delle impostazioni sarà attiva al riavvio del programma"));
}

bool RemoteArchiveChoice::save(QString *error)
{
    QSqlDatabase db = m_service.db();
    db.transaction();
    ConfigRecord r45 = m_service.record(45);
    r45.number = 45;
    r45.switchOn = m_remote;
    r45.testo = m_path;
    ConfigRecord r46 = m_service.record(46);
    r46.number = 46;
    r46.switchOn = m_autoLocal;
    if (!m_service.writeRecord(r45) || !m_service.writeRecord(r46) || !db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (m_autoLocal)
        m_location.automaticFallback = true;
    return true;
}
