#include "StartUp.h"

#include "ArchiveDb.h"
#include "Paths.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {
const QString kStart = QStringLiteral("start");
}

QString StartUp::missingArchiveMessage(const QString &dataFolder)
{
    return QStringLiteral("Attenzione: per ragioni ignote, l'archivio arc2003.db NON è presente nella cartella di lavoro. \n"
                          "Questo file contiene l'archivio clienti e rilievi ed è indispensabile per l'avvio del programma\n"
                          "Se disponete di una copia di backup, localizzatela e copiatela in ")
        + dataFolder
        + QStringLiteral("/\n"
                         "Diversamente dovrete reinstallare Velk e quindi l'eventuale aggiornamento, purtroppo con perdita"
                         " totale dei record archiviati.\n"
                         "Il programma adesso terminerà");
}

QString StartUp::missingServiceMessage(const QString &error, const QString &path)
{
    return QStringLiteral("Non reperibile il file di servizio: service.db nella cartella di lavoro\n") + error
        + QLatin1Char('\n') + path;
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

    // 6: one instance per data folder
    if (!s.lockInstance()) {
        m_prompter.inform(QStringLiteral("una istanza del programma risulta attualmente aperta"));
        return Outcome::End;
    }

    // 8: users and the log. The doctor code lives in the service database and is read
    // as soon as that is open (step 18).
    s.doctorName = settings.value(QStringLiteral("users"), QStringLiteral("1"));
    s.log().setPath(Paths::logFile(s.dataFolder()));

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

    // 17-19: the databases. An empty data folder is a first start: both are made.
    const bool firstStart = !QFileInfo::exists(Paths::serviceFile(s.dataFolder()))
        && !QFileInfo::exists(Paths::archiveFile(s.dataFolder()));
    if (!openService(firstStart) || !openArchive(firstStart))
        return Outcome::End;
    s.doctorCode = s.service()->doctorCode();
    QString error;
    s.archive()->ensureEventi(&error);

    // 21, 24-26: the configuration records
    readConfiguration();
    s.log().write(QStringLiteral(">[start:frm_load]pronto a caricare dati dall'archivio assistiti"));
    s.log().write(QStringLiteral(">[start:frm_load]dati caricati"));
    s.pazienteCaricato = false;
    s.log().write(QStringLiteral(">[start:frm_load]ricerca eventuale logo grafico"));

    s.loading = false;
    return Outcome::Ready;
}

bool StartUp::openService(bool firstStart)
{
    Session &s = m_session;
    const QString path = Paths::serviceFile(s.dataFolder());
    s.serviceOption = s.settings().value(kStart, QStringLiteral("service_option")).trimmed().toInt();
    QString error;
    std::unique_ptr<ServiceDb> service = firstStart ? ServiceDb::create(path, &error)
                                                    : ServiceDb::open(path, &error);
    if (!service) {
        if (s.serviceOption == 1) {
            const PromptAnswer a = m_prompter.ask(
                {QStringLiteral("non riesco ad aprire il database di servizio sul server remoto\n,"
                                "Apro il database locale? Questo potrebbe comportare l'uso di riferimenti "
                                "(modello,target INR ecc.) superati"),
                 QStringLiteral("Problemi sulla connessione remota"), PromptButtons::YesNo,
                 PromptIcon::Critical});
            // The service database is always the local one, so there is nothing else to
            // try: without it the program cannot go on.
            if (a == PromptAnswer::Yes)
                service = ServiceDb::open(path, &error);
        }
        if (!service) {
            m_prompter.ask({missingServiceMessage(error, path), QStringLiteral("Impossibile proseguire"),
                            PromptButtons::Ok, PromptIcon::Critical});
            return false;
        }
    }
    s.setService(std::move(service));

    // A pending request for the remote archive, recorded by the database-location window,
    // is applied once and cleared.
    ConfigRecord r45 = s.service()->record(45);
    if (s.serviceOption != 1 && r45.switchOn) {
        s.settings().setValue(kStart, QStringLiteral("arc_remote"), QStringLiteral("1"));
        s.settings().setValue(kStart, QStringLiteral("arc_remote_path"), r45.testo);
        s.service()->setSwitch(45, false);
        const ConfigRecord r2 = s.service()->record(2);
        if (!r2.testo.isEmpty())
            s.settings().setValue(kStart, QStringLiteral("printer"), r2.testo);
    }
    return true;
}

bool StartUp::openArchive(bool firstStart)
{
    Session &s = m_session;
    const QString local = Paths::archiveFile(s.dataFolder());
    QString error;
    if (firstStart) {
        auto archive = ArchiveDb::create(local, &error);
        if (!archive) {
            m_prompter.ask({missingArchiveMessage(s.dataFolder()) + QLatin1Char('\n') + error,
                            QString(), PromptButtons::Ok, PromptIcon::Critical});
            return false;
        }
        s.archivePath = local;
        s.setArchive(std::move(archive));
        return true;
    }

    s.remoteMode = s.settings().value(kStart, QStringLiteral("arc_remote")).trimmed() == QLatin1String("1");
    QString path = s.remoteMode ? s.settings().value(kStart, QStringLiteral("arc_remote_path")) : local;
    if (!s.remoteMode && !QFileInfo::exists(local)) {
        m_prompter.ask({missingArchiveMessage(s.dataFolder()), QString(), PromptButtons::Ok,
                        PromptIcon::Critical});
        return false;
    }
    auto archive = ArchiveDb::open(path, &error);
    if (!archive && s.remoteMode) {
        s.remoteConnected = false;
        const PromptAnswer a = m_prompter.ask({QStringLiteral("connessione remota impossibile, aprire il database locale ?"),
                                               QStringLiteral("Server non disponibile"),
                                               PromptButtons::YesNoCancel, PromptIcon::None});
        if (a != PromptAnswer::Yes)
            return false;
        path = local;
        // One try of the local archive only: when it cannot be opened either the program
        // ends instead of asking again.
        archive = QFileInfo::exists(local) ? ArchiveDb::open(local, &error) : nullptr;
        if (!archive) {
            m_prompter.ask({missingArchiveMessage(s.dataFolder()), QString(), PromptButtons::Ok,
                            PromptIcon::Critical});
            return false;
        }
    } else if (!archive) {
        m_prompter.ask({missingArchiveMessage(s.dataFolder()) + QLatin1Char('\n') + error, QString(),
                        PromptButtons::Ok, PromptIcon::Critical});
        return false;
    } else if (s.remoteMode) {
        s.remoteConnected = true;
    }
    s.archivePath = path;
    s.setArchive(std::move(archive));
    return true;
}

void StartUp::readConfiguration()
{
    m_session.config = AppConfig::read(*m_session.service(), m_session.doctorName);
}
