/*
 * Chooses at start which archive database to open and loads the service database that holds the
 * program's configuration. openService reads the service option and record 45. It applies and
 * clears a pending remote-archive request and strips any password from the recorded address. It
 * also fills the shared ArchiveLocationState with the recorded remote path, the remote mode and
 * the automatic-fallback flag. openArchive then takes the remote choice from the settings, tries
 * that path and, if it fails, falls back once to the local archive. Fatal problems are shown
 * through FailureReport and end with a null result.
 */
#include "ArchiveLocation.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "FailureReport.h"
#include "Paths.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Settings.h"

#include <QFileInfo>

namespace {
// Settings group of every key read and written here.
const QString kStart = QStringLiteral("start");
// Location tag passed to FailureReport with every shown message and trace, so the log records
// where the failure happened.
const QString kWhere = QStringLiteral("start:apri_archivio");
// Closing sentence shared by the two unusable-file messages.
const QString kEnd = QStringLiteral("Il programma adesso terminerà");
} // namespace

// After a fallback remoteMode stays true but remoteConnected is false, so a run that fell back to
// the local archive reports NotConnected.
ArchiveLocationState::Indicator ArchiveLocationState::indicator() const
{
    if (!remoteMode)
        return Indicator::None;
    return remoteConnected ? Indicator::Connected : Indicator::NotConnected;
}

bool ArchiveLocationState::usingRecordedRemote() const
{
    // An empty recorded path never counts as in use, even when archivePath is empty too.
    return !recordedRemotePath.isEmpty() && archivePath == recordedRemotePath;
}

QString ArchiveLocationState::activeDatabaseText() const
{
    // In remote mode a second line is added: for example a failed connection gives the path, a
    // newline, then the failure text.
    QString text = archivePath;
    if (remoteMode)
        text += remoteConnected ? QStringLiteral("\nindicato come database remoto: connessione in atto")
                                : QStringLiteral("\nconnessione con database remoto non riuscita");
    return text;
}

ArchiveLocation::ArchiveLocation(Settings &settings, Prompter &prompter, const QString &dataFolder,
                                 ArchiveLocationState &state)
    : m_settings(settings), m_prompter(prompter), m_dataFolder(dataFolder), m_state(state)
{
    // Computed at construction, so the local path is known before either open method runs and
    // serves as the fallback target.
    m_state.localArchivePath = Paths::archiveFile(dataFolder);
}

QString ArchiveLocation::missingArchiveMessage(const QString &dataFolder)
{
    return QStringLiteral("Attenzione: per ragioni ignote, l'archivio arc2003.db NON è presente nella "
                          "cartella di lavoro. \n"
                          "Questo file contiene l'archivio clienti e rilievi ed è indispensabile per l'avvio "
                          "del programma\n"
                          "Se disponete di una copia di backup, localizzatela e copiatela in ") +
           dataFolder +
           QStringLiteral("/\n"
                          "Diversamente dovrete reinstallare Velk e quindi l'eventuale aggiornamento, "
                          "purtroppo con perdita"
                          " totale dei record archiviati.\n"
                          "Il programma adesso terminerà");
}

QString ArchiveLocation::missingServiceMessage(const QString &error, const QString &path)
{
    // The error text and the path each go on their own line after the fixed sentence.
    return QStringLiteral("Non reperibile il file di servizio: service.db nella cartella di lavoro\n") +
           error + QLatin1Char('\n') + path;
}

QString ArchiveLocation::unusableArchiveMessage(const QString &dataFolder, const QString &detail)
{
    return QStringLiteral(
               "Attenzione: l'archivio arc2003.db nella cartella di lavoro non può essere aperto: il file ") +
           detail +
           QStringLiteral(
               ".\n"
               "Velk lo lascia com'è: non lo modifica e non lo sostituisce con un archivio vuoto.\n"
               "Se disponete di una copia di backup, localizzatela e copiatela in ") +
           dataFolder + QStringLiteral("/\n") + kEnd;
}

QString ArchiveLocation::unusableServiceMessage(const QString &detail, const QString &path)
{
    return QStringLiteral(
               "Il file di servizio service.db nella cartella di lavoro non può essere aperto: il file ") +
           detail + QStringLiteral(".\n") + path +
           QStringLiteral(
               "\nVelk lo lascia com'è. Se disponete di una copia di backup, copiatela al suo posto.\n") +
           kEnd;
}

QString ArchiveLocation::passwordRefusedMessage(const QString &addressWithoutPassword)
{
    return QStringLiteral(
               "L'indirizzo dell'archivio remoto conteneva la password: Velk non conserva password "
               "nelle impostazioni, e l'ha tolta dall'indirizzo (") +
           addressWithoutPassword +
           QStringLiteral(
               ").\n"
               "Scrivete la password in ~/.pgpass (una riga host:porta:database:utente:password, poi "
               "chmod 600 ~/.pgpass), oppure lasciate che il server riconosca l'utente a modo suo.");
}

PromptAnswer ArchiveLocation::show(const PromptMessage &message)
{
    // Every message of this class goes through here, except the fallback question in openArchive,
    // which is asked directly and not traced.
    return FailureReport::show(m_prompter, m_log, kWhere, message);
}

QString ArchiveLocation::serviceOptionText(int option)
{
    // Only 1 and 2 have their own text; any other value, including the 0 an unreadable setting
    // yields, reads as local settings.
    switch (option) {
    case 1:
        return QStringLiteral("impostazioni da remoto");
    case 2:
        return QStringLiteral("impostazioni condivise");
    default:
        return QStringLiteral("impostazioni su locale");
    }
}

QString ArchiveLocation::serviceOptionTip(int option)
{
    switch (option) {
    case 1:
        return QStringLiteral("Le impostazione del programma sono ricavate dal server remoto");
    case 2:
        return QStringLiteral(
            "Le impostazione del programma sono condivise con gli altri utenti di questa macchina");
    default:
        return QStringLiteral("Le impostazione del programma sono proprie per ciascun utente di questo PC");
    }
}

QString ArchiveLocation::connectedTip(const QString &archivePath)
{
    return QStringLiteral("Connessessione con ") + archivePath + QStringLiteral(" effettuata");
}

std::unique_ptr<ServiceDb> ArchiveLocation::openService(bool create)
{
    // The service database is always the one of the data folder, whatever
    // "service_option" says; the option only labels the status bar.
    const QString path = Paths::serviceFile(m_dataFolder);
    // toInt on a non-numeric or empty value gives 0, which behaves as the local option everywhere
    // below.
    m_state.serviceOption = m_settings.value(kStart, QStringLiteral("service_option")).trimmed().toInt();
    QString error;
    // When creating, problem stays None, so a failed creation is later reported as a missing file.
    std::unique_ptr<ServiceDb> service = create ? ServiceDb::create(path, &error) : nullptr;
    DataFileProblem problem = DataFileProblem::None;
    if (!create)
        service = ServiceDb::open(path, &error, &problem);
    // Only with option 1 is a second attempt offered; answering No leads straight to the fatal
    // message.
    if (!service && m_state.serviceOption == 1) {
        const PromptAnswer a =
            show({QStringLiteral("non riesco ad aprire il database di servizio sul server remoto\n,"
                                 "Apro il database locale? Questo potrebbe comportare l'uso di riferimenti "
                                 "(modello,target INR ecc.) superati"),
                  QStringLiteral("Problemi sulla connessione remota"), PromptButtons::YesNo,
                  PromptIcon::Critical});
        if (a == PromptAnswer::Yes)
            service = ServiceDb::open(path, &error, &problem);
    }
    if (!service) {
        // Without a service database there is no model and no configuration: the
        // program cannot go on. A file that is there but unusable is named for what it is.
        const bool missing = problem == DataFileProblem::None || problem == DataFileProblem::Missing;
        show({missing ? missingServiceMessage(error, path) : unusableServiceMessage(error, path),
              QStringLiteral("Impossibile proseguire"), PromptButtons::Ok, PromptIcon::Critical});
        return nullptr;
    }

    // Record 45 carries the remote archive address in testo and the pending request in switchOn.
    ConfigRecord r45 = service->record(45);
    // With option 1 record 45 is not read further: recordedRemotePath and the remote fields of the
    // state keep their previous values.
    if (m_state.serviceOption == 1)
        return service;
    if (Database::hasPassword(r45.testo)) {
        // Refused before anything is stored: the password leaves the record, the request
        // is not applied, and this start works on the local archive.
        r45.testo = Database::withoutPassword(r45.testo);
        r45.switchOn = false;
        // The old text is overwritten in the file, not only forgotten.
        service->database().exec(QStringLiteral("PRAGMA secure_delete = ON"));
        service->writeRecord(r45);
        show({passwordRefusedMessage(r45.testo) +
                  QStringLiteral("\nLa richiesta di usare l'archivio remoto non è stata applicata: si lavora "
                                 "sull'archivio locale."),
              QStringLiteral("Archivio remoto"), PromptButtons::Ok, PromptIcon::Warning});
    }
    // Set whether or not a request is pending, so usingRecordedRemote still recognises the remote
    // archive on later starts.
    m_state.recordedRemotePath = r45.testo;
    if (r45.switchOn) {
        // A request of the database-location window: applied once, then cleared.
        m_state.remoteMode = true;
        m_state.archivePath = r45.testo;
        // These settings are what openArchive reads, so remote mode persists across starts after
        // the flag in record 45 is cleared.
        m_settings.setValue(kStart, QStringLiteral("arc_remote"), QStringLiteral("1"));
        m_settings.setValue(kStart, QStringLiteral("arc_remote_path"), r45.testo);
        service->setSwitch(45, false);
        const ConfigRecord r2 = service->record(2);
        // An empty printer text in record 2 leaves the stored printer setting unchanged.
        if (!r2.testo.isEmpty())
            m_settings.setValue(kStart, QStringLiteral("printer"), r2.testo);
        // Record 46 is read only when a request is applied; otherwise automaticFallback keeps
        // whatever value it had.
        m_state.automaticFallback = service->record(46).switchOn;
    } else {
        m_state.remoteMode = false;
        // openArchive may still switch remoteMode back on if the settings say arc_remote is 1.
        m_state.archivePath = m_state.localArchivePath;
    }
    return service;
}

bool ArchiveLocation::failWithMissingArchive(const QString &error)
{
    // Returns false in every case so callers can propagate the failure directly.
    QString text = missingArchiveMessage(m_dataFolder);
    if (!error.isEmpty())
        text += QLatin1Char('\n') + error;
    show({text, QString(), PromptButtons::Ok, PromptIcon::Critical});
    return false;
}

bool ArchiveLocation::failWithUnusableArchive(const QString &detail)
{
    show({unusableArchiveMessage(m_dataFolder, detail), QStringLiteral("Impossibile proseguire"),
          PromptButtons::Ok, PromptIcon::Critical});
    return false;
}

std::unique_ptr<ArchiveDb> ArchiveLocation::openArchive(bool createLocal)
{
    const QString local = m_state.localArchivePath;
    QString error;
    // A file that exists is never recreated, even if it turns out to be unusable.
    if (createLocal && !QFileInfo::exists(local)) {
        // First start: an empty local archive, which is also the fallback of a remote one.
        if (!ArchiveDb::create(local, &error)) {
            failWithMissingArchive(error);
            return nullptr;
        }
    }

    QString path;
    // Only the exact text 1, after trimming, selects the remote archive; this setting overrides
    // the mode openService chose.
    if (m_settings.value(kStart, QStringLiteral("arc_remote")).trimmed() == QLatin1String("1")) {
        m_state.remoteMode = true;
        path = m_settings.value(kStart, QStringLiteral("arc_remote_path"));
        if (Database::hasPassword(path)) {
            // Kept there by an earlier version: the settings lose the password now, and the
            // server is asked with the address alone (the password from ~/.pgpass).
            path = Database::withoutPassword(path);
            // The stripped address is written back at once, so the warning appears only on the
            // first start that finds a password.
            m_settings.setValue(kStart, QStringLiteral("arc_remote_path"), path);
            show({passwordRefusedMessage(path), QStringLiteral("Archivio remoto"), PromptButtons::Ok,
                  PromptIcon::Warning});
        }
    } else {
        path = local;
        // A missing local file fails here without any open attempt, unless remote mode was already
        // set.
        if (!m_state.remoteMode && !QFileInfo::exists(local)) {
            failWithMissingArchive({});
            return nullptr;
        }
    }

    bool fellBack = false;
    // Runs at most twice: the chosen path first, then the local archive after one fallback.
    for (;;) {
        error.clear();
        DataFileProblem problem = DataFileProblem::Missing;
        // A blank path is not opened and counts as a failed open, which in remote mode leads to
        // the fallback.
        auto archive = path.trimmed().isEmpty() ? nullptr : ArchiveDb::open(path, &error, &problem);
        if (archive) {
            m_state.archivePath = path;
            // Connected means the remote archive itself: after a fallback the local one is
            // in use and the indicator must say so for the whole run.
            m_state.remoteConnected = m_state.remoteMode && !fellBack;
            return archive;
        }
        // Reached in local mode or on the second pass, so the user is never asked twice.
        if (!m_state.remoteMode || fellBack) {
            // The local archive cannot be opened either: asking again would ask for ever.
            // A file that is there is named for what is wrong with it, never as missing.
            if (!QFileInfo::exists(local))
                failWithMissingArchive({});
            else
                failWithUnusableArchive(error);
            return nullptr;
        }
        m_state.remoteConnected = false;
        FailureReport::trace(m_log, kWhere,
                             QStringLiteral("archivio remoto non raggiungibile: ") + path +
                                 QStringLiteral(": ") + error);
        // With automatic fallback the local archive is opened without asking; otherwise No and
        // Cancel both end the start with no further message.
        if (!m_state.automaticFallback) {
            const PromptAnswer a = m_prompter.ask(
                {QStringLiteral("connessione remota impossibile, aprire il database locale ?"),
                 QStringLiteral("Server non disponibile"), PromptButtons::YesNoCancel, PromptIcon::None});
            if (a != PromptAnswer::Yes)
                return nullptr;
        }
        // remoteMode is left true, so the status text reports the failed remote connection for the
        // rest of the run.
        path = local;
        fellBack = true;
    }
}
