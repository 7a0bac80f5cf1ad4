#include "StartUp.h"

#include "AccessControl.h"
#include "AccessDialogs.h"
#include "ArchiveDb.h"
#include "ArchiveLocation.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DistributionTableUpdate.h"
#include "FailureReport.h"
#include "FilePermissions.h"
#include "FirstStart.h"
#include "LeftoverFiles.h"
#include "MillewinAccount.h"
#include "MillewinDelivery.h"
#include "MillewinModes.h"
#include "Paths.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"
#include "StaleJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {
const QString kStart = QStringLiteral("start");
const QString kWhere = QStringLiteral("start:frm_load");
} // namespace

QString StartUp::notWritableMessage(const QString &folder)
{
    return QStringLiteral("Impossibile scrivere nella cartella di lavoro ") + folder +
           QStringLiteral(
               ":\nVelk vi tiene l'archivio, il database di servizio e il registro, e deve poterci "
               "scrivere.\nControllate i permessi della cartella (o avviate Velk su un'altra cartella "
               "con --home).\nIl programma adesso terminerà");
}

void StartUp::refuse(const QString &text)
{
    FailureReport::show(
        m_prompter, &m_session.log(), kWhere,
        {text, QStringLiteral("Impossibile proseguire"), PromptButtons::Ok, PromptIcon::Critical});
}

StartUp::Outcome StartUp::run(const QString &commandLine)
{
    Session &s = m_session;
    Settings &settings = s.settings();

    // 1-5: program-wide switches
    s.loading = true;
    s.firstActivation = true;
    s.diagnosticMode = settings.value(kStart, QStringLiteral("diagnostico")).trimmed() != QLatin1String("0");
    if (s.diagnosticMode)
        m_prompter.inform(QStringLiteral("Modalità diagnostica"));
    s.passwordSkip = settings.value(kStart, QStringLiteral("nopass")).trimmed().toInt() != 0;
    const QString mw = QStringLiteral("millewindb");
    s.millewinExams = settings.value(mw, QStringLiteral("Accertamenti")).trimmed() != QLatin1String("0");
    s.millewinDiary = settings.value(mw, QStringLiteral("Diario")).trimmed() != QLatin1String("0");
    s.millewinSummary = settings.value(mw, QStringLiteral("Sintetico")).trimmed() != QLatin1String("0");
    s.config.drawTablets = true;

    // 6: one instance per data folder. The log's place is known from here, so that a
    // refusal leaves its trace.
    s.log().setPath(Paths::logFile(s.dataFolder()));
    if (!s.lockInstance()) {
        if (s.folderNotWritable())
            refuse(notWritableMessage(s.dataFolder()));
        else
            FailureReport::show(m_prompter, &s.log(), kWhere,
                                {QStringLiteral("una istanza del programma risulta attualmente aperta"),
                                 QString(), PromptButtons::Ok, PromptIcon::None});
        return Outcome::End;
    }
    // The data folder holds patients' data: whatever Velk keeps there that others could
    // read (an older Velk left it so, or a copy restored from elsewhere) is narrowed to
    // the user, once, and said in the log.
    for (const FilePermissions::Correction &c : FilePermissions::narrowDataFolder(s.dataFolder()))
        s.log().write(QStringLiteral(">[start:frm_load]permessi ristretti al solo proprietario: ") + c.path +
                      QStringLiteral(" (") + FilePermissions::octal(c.before) + QStringLiteral(" -> ") +
                      FilePermissions::octal(c.after) + QStringLiteral(")"));

    // The folder is ours: what a run killed in the middle of a copy or an import left
    // beside the archive and in the backup folder goes.
    for (const QString &removed : LeftoverFiles::remove(s.dataFolder()))
        s.log().write(QStringLiteral(">[start:frm_load]rimosso il file temporaneo di un'operazione interrotta: ") +
                      removed);

    // 8: the users and the doctor code live in the service database and are read as
    // soon as that is open (step 18).

    // 10-11
    s.startDate = s.clock().today();
    s.commandLine = commandLine;
    const QString sep = QLocale().decimalPoint();
    s.decimalPointMode = !sep.startsWith(QLatin1Char(','));

    // 13: Millewin exam codes
    const QString cfg = QStringLiteral("Config");
    s.inrMwCode = settings.value(cfg, QStringLiteral("INR_MW_Code"));
    s.inrNtCode = settings.value(cfg, QStringLiteral("INR_NT_Code"));
    s.inrDescr = settings.value(cfg, QStringLiteral("INR_DESCR"));
    s.inrOrigin = settings.value(cfg, QStringLiteral("INR_ORIGIN"));
    s.tpMwinCode = settings.value(cfg, QStringLiteral("TP_MWIN_Code"));
    s.tpDescr = settings.value(cfg, QStringLiteral("TP_DESCR"));
    s.milleMode = settings.value(cfg, QStringLiteral("millemode"));
    s.writeBackInrNtCode = s.inrNtCode;

    // 17-19: the databases. A data folder without them is a first start: both are made
    // (or what an interrupted first start left is completed).
    if (FirstStart(s, m_prompter).run() == FirstStart::Outcome::End)
        return Outcome::End;
    if (!openDatabases(false))
        return Outcome::End;
    // 8-9: the users and the access password, before any patient can be reached.
    if (!establishUsers())
        return Outcome::End;
    s.doctorCode = s.service()->doctorCode();
    QString error;
    s.archive()->ensureEventi(&error);
    offerTableUpdate();

    // 21, 24-26: the configuration records, the dose model and the page layout. Without
    // the model no dose can be computed: its failure is shown and ends the program
    // (only the Millewin connection may fail quietly).
    readConfiguration();
    // 22: the Millewin database. Its failure only disables the Millewin commands. Its
    // passwords are the user's secrets: one an older Velk left in clear is moved first.
    MillewinModes::moveClearPasswords(settings, s.secrets(), s.service()->db(), s.log());
    const MillewinAccount account = MillewinAccount::read(s.service()->db(), s.secrets());
    s.millewin.inForce = MillewinModes::stringInForce(settings, account, &s.secrets());
    s.millewin.passwordMissing = MillewinModes::passwordMissing(settings, account, s.secrets());
    s.millewin.connection->setLog(&s.log());
    s.millewin.mw_attivo =
        MillewinModes::apri_millewin(*s.millewin.connection, settings, account, s.log(), &s.secrets());
    if (!s.millewin.mw_attivo && s.millewin.passwordMissing)
        FailureReport::trace(&s.log(), kWhere, MillewinModes::passwordMissingMessage());
    // Results that waited for Millewin go now, in the order they were stored.
    if (s.millewin.mw_attivo && MillewinDelivery(s).waiting() > 0)
        MillewinDelivery(s).sendPending();
    s.log().write(QStringLiteral(">[start:frm_load]pronto a caricare dati dall'archivio assistiti"));
    if (!s.model.carica_modello(s.service()->db(), &error) || !s.htmlLayout.carica_layout(s.service()->db(), false, &error)) {
        refuse(QStringLiteral(
                   "Impossibile caricare il modello di calcolo o il layout del referto dal database di "
                   "servizio:\n") +
               error);
        return Outcome::End;
    }
    s.log().write(QStringLiteral(">[start:frm_load]dati caricati"));
    s.pazienteCaricato = false;
    s.log().write(QStringLiteral(">[start:frm_load]ricerca eventuale logo grafico"));

    s.loading = false;
    return Outcome::Ready;
}

bool StartUp::openDatabases(bool firstStart)
{
    Session &s = m_session;
    ArchiveLocation location(s.settings(), m_prompter, s.dataFolder(), s.location);
    location.setLog(&s.log());
    auto service = location.openService(firstStart);
    if (!service)
        return false;
    s.setService(std::move(service));
    setAsideForeignJournals();
    auto archive = location.openArchive(firstStart);
    if (!archive)
        return false;
    s.setArchive(std::move(archive));
    // A shared archive's server may go away and come back during the run: the mark
    // follows it, and both leave a trace.
    s.archive()->database().setConnectionWatcher([&s](bool connected, const QString &detail) {
        const QString where = QStringLiteral("start:archivio_remoto");
        if (connected) {
            s.location.remoteConnected = s.location.remoteMode;
            FailureReport::trace(&s.log(), where,
                                 QStringLiteral("collegamento con il server dell'archivio ristabilito: ") +
                                     Database::withoutPassword(detail));
        } else {
            s.location.remoteConnected = false;
            FailureReport::trace(&s.log(), where,
                                 QStringLiteral("collegamento con il server dell'archivio interrotto: ") +
                                     detail);
        }
    });
    return true;
}

void StartUp::setAsideForeignJournals()
{
    Session &s = m_session;
    QStringList archives{s.location.localArchivePath};
    const QString remote = s.settings().value(kStart, QStringLiteral("arc_remote_path"));
    if (s.settings().value(kStart, QStringLiteral("arc_remote")).trimmed() == QLatin1String("1") &&
        !remote.trimmed().isEmpty() && !Database::isPostgresUrl(remote))
        archives << remote;
    for (const QString &archive : archives) {
        const QStringList foreign = StaleJournal::foreign(archive);
        if (foreign.isEmpty())
            continue;
        QString error;
        const QStringList moved = StaleJournal::setAside(foreign, s.clock().now(), &error);
        QString text = StaleJournal::message(foreign.mid(0, moved.size()), moved);
        if (!error.isEmpty())
            text += QStringLiteral("\n") + error;
        FailureReport::show(m_prompter, &s.log(), kWhere,
                            {text, QStringLiteral("Archivio"), PromptButtons::Ok, PromptIcon::Warning});
    }
}

bool StartUp::establishUsers()
{
    Session &s = m_session;
    PrompterAccessDialogs questions(m_prompter);
    AccessDialogs &dialogs = m_accessDialogs ? *m_accessDialogs : questions;
    if (m_cues)
        m_cues->setEnabled(s.service()->record(3).switchOn);
    AccessControl access(*s.service(), s.settings(), m_prompter, dialogs, m_cues);
    access.setLog(&s.log());
    const std::optional<AccessGranted> granted = access.startUp(s.passwordSkip);
    if (!granted)
        return false;
    s.currentUser = granted->user;
    s.doctorName = granted->doctorName;
    return true;
}

void StartUp::offerTableUpdate()
{
    Session &s = m_session;
    Database &db = s.service()->database();
    const QString title = QStringLiteral("tabelle di distribuzione");
    if (DistributionTableUpdate::state(db) != DistributionTableUpdate::State::Earlier ||
        DistributionTableUpdate::declined(db))
        return;
    if (!m_prompter.confirm(DistributionTableUpdate::question(), title)) {
        // Asked once for these tables: the command line still updates them.
        DistributionTableUpdate::setDeclined(db);
        s.log().write(QStringLiteral(">[start:frm_load]tabelle di distribuzione non aggiornate (scelta dell'utente)"));
        return;
    }
    QString error;
    const QString backup = DistributionTableUpdate::backupPath(s.service()->path(), s.clock().now());
    if (!DistributionTableUpdate::update(*s.service(), backup, &error)) {
        FailureReport::show(m_prompter, &s.log(), kWhere,
                            {QStringLiteral("aggiornamento delle tabelle di distribuzione non eseguito: ") + error,
                             title, PromptButtons::Ok, PromptIcon::Critical});
        return;
    }
    s.log().write(QStringLiteral(">[start:frm_load]tabelle di distribuzione aggiornate; copia di backup: ") + backup);
    m_prompter.inform(QStringLiteral("Tabelle di distribuzione aggiornate.\nCopia di backup del database di servizio: ") +
                          backup,
                      title, PromptIcon::Information);
}

void StartUp::readConfiguration()
{
    m_session.config = AppConfig::read(*m_session.service(), m_session.doctorName);
    m_session.config.engine.decimalSeparator = m_session.decimalSeparator();
}
