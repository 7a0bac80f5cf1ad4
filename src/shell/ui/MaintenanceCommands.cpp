#include "MaintenanceCommands.h"

#include "ArchiveBackup.h"
#include "ArchiveCompaction.h"
#include "ArchiveDb.h"
#include "ArchiveSync.h"
#include "AutoBackup.h"
#include "Database.h"
#include "FrmSyncWindow.h"
#include "JetFileImport.h"
#include "JetImport.h"
#include "JetReader.h"
#include "MainWindowUi.h"
#include "ModalWorkRunner.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// The wait pointer for the length of a command that keeps the window busy.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MaintenanceCommands::MaintenanceCommands(Session &session, Prompter &prompter, MainWindowUi &ui, QWidget *window,
                                         std::function<void()> reloadList)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_window(window),
      m_reloadList(std::move(reloadList))
{
    auto on = [this](const char *name, void (MaintenanceCommands::*slot)()) {
        QAction *a = m_ui.action(QString::fromLatin1(name));
        if (!a)
            return;
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(true);
    };
    on("backup_archivio", &MaintenanceCommands::backup);
    on("compatta_database", &MaintenanceCommands::compact);
    on("sincronizza", &MaintenanceCommands::synchronise);
    on("importa_mdb", &MaintenanceCommands::importJet);
    if (auto *button = window->findChild<QPushButton *>(QStringLiteral("Command6"))) {
        button->setToolTip(QStringLiteral("sincronizza archivo"));
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &MaintenanceCommands::synchronise);
    }
}

bool MaintenanceCommands::localInUse() const
{
    const ArchiveLocationState &l = m_session.location;
    return !Database::isPostgresUrl(l.archivePath) && ArchiveSync::sameFile(l.archivePath, l.localArchivePath);
}

void MaintenanceCommands::backup()
{
    Session &s = m_session;
    s.log().write(QStringLiteral(">[start:backup_click]backup archivio: ") + s.location.archivePath);
    // The copy runs off the window's thread, with its progress and "interrompi" shown.
    ModalWorkRunner runner(m_window);
    ArchiveBackup::backupArchivio(m_prompter, s.location.archivePath, s.dataFolder(), s.clock().today(),
                                  &runner);
}

void MaintenanceCommands::compact()
{
    Session &s = m_session;
    const QString local = s.location.localArchivePath;
    // The archive stays closed while the file is rewritten off the window's thread; the
    // window waiting for it shows how it goes.
    ModalWorkRunner runner(m_window);
    ArchiveCompaction::compattaDatabase(
        m_prompter, local, localInUse(), [&s] { s.closeArchive(); },
        [&s](QString *error) {
            auto archive = ArchiveDb::open(s.location.archivePath, error);
            if (!archive)
                return false;
            s.setArchive(std::move(archive));
            return true;
        },
        &s.log(), &runner);
}

void MaintenanceCommands::synchronise()
{
    Session &s = m_session;
    FrmSyncWindow window(s.location.localArchivePath, m_prompter, m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.setSeparator(s.decimalSeparator());
    window.exec();
    // The main window lists its patients again when it is active again.
}

void MaintenanceCommands::importJet()
{
    Session &s = m_session;
    const QString title = QStringLiteral("importa archivio Jet");
    const std::optional<QString> archiveFile = m_prompter.chooseFile(
        QStringLiteral("archivio Jet da importare (arc2003.mdb)"),
        QStringLiteral("archivio Jet (*.mdb);;tutti i file (*)"), false, QStringLiteral("arc2003.mdb"));
    if (!archiveFile || archiveFile->isEmpty())
        return;
    std::optional<QString> serviceFile;
    const PromptAnswer withService = m_prompter.ask(
        {QStringLiteral("Importare anche il file di servizio (service.mdb) con i messaggi del referto, gli "
                        "intervalli, le patologie e il modello dello studio?"),
         title, PromptButtons::YesNoCancel, PromptIcon::Question});
    if (withService == PromptAnswer::Cancel)
        return;
    if (withService == PromptAnswer::Yes) {
        serviceFile = m_prompter.chooseFile(
            QStringLiteral("file di servizio da importare (service.mdb)"),
            QStringLiteral("file di servizio Jet (*.mdb);;tutti i file (*)"), false,
            QFileInfo(*archiveFile).absoluteDir().filePath(QStringLiteral("service.mdb")));
        if (!serviceFile || serviceFile->isEmpty())
            return;
    }
    // Always into this workstation's own archive, whichever archive is in use.
    const QString target = s.location.localArchivePath;
    const bool merge = JetImport::rowsIn(target) > 0;
    if (merge &&
        m_prompter.ask({QStringLiteral("L'archivio di Velk contiene già dei pazienti.\n"
                                       "Unire a questi i pazienti, i rilievi e gli eventi del file Jet?\n"
                                       "Per un paziente presente in entrambi vale la scheda con l'ultimo "
                                       "controllo più recente; i rilievi di giorni che mancano vengono "
                                       "aggiunti; nulla viene cancellato."),
                        title, PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes) {
        m_prompter.inform(QStringLiteral("importazione annullata: l'archivio è rimasto com'era"), title);
        return;
    }

    s.log().write(QStringLiteral(">[start:importa_mdb]importazione di ") + *archiveFile);
    std::optional<JetImport::Report> report;
    QString error;
    bool stopped = false;
    {
        // The files are read by a process of their own and imported on a thread of their
        // own: the window stays alive, shows how far the reading has got, and "Annulla"
        // stops it with nothing imported.
        QProgressDialog progress(QStringLiteral("Lettura del file Jet..."), QStringLiteral("Annulla"), 0, 0,
                                 m_window);
        progress.setObjectName(QStringLiteral("importa_mdb_avanzamento"));
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::WindowModal);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setMinimumDuration(0);
        std::atomic<bool> stop{false};
        JetFileImport import({*archiveFile, serviceFile.value_or(QString()), s.dataFolder(), merge},
                             &s.log());
        import.setStopRequest([&stop] { return stop.load();
    });
        import.setProgress([&progress](const QString &table, qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                &progress,
                [&progress, table, done, total] {
                    progress.setLabelText(QStringLiteral("Lettura della tabella %1...").arg(table));
        progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
        progress.setValue(int(std::min<qint64>(std::min(done, total), INT_MAX)));
},
                Qt::QueuedConnection);
});
connect(&progress, &QProgressDialog::canceled, &progress, [&stop, &progress] {
    stop = true;
    progress.setLabelText(QStringLiteral("Interruzione dell'importazione..."));
});
QEventLoop loop;
std::unique_ptr<QThread> worker(QThread::create([&] { report = import.run(&error, &stopped); }));
connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
worker->start();
progress.show();
loop.exec();
worker->wait();
}
if (!report) {
    s.log().write(QStringLiteral(">[start:importa_mdb]importazione non eseguita: ") + error);
    if (stopped)
        m_prompter.inform(QStringLiteral("importazione interrotta: l'archivio è rimasto com'era"), title,
                          PromptIcon::Information);
    else
        m_prompter.inform(error == JetReader::limitMessage()
                              ? error
                              : QStringLiteral("importazione non eseguita: l'archivio è rimasto com'era\n") +
                                    error,
                          title, PromptIcon::Critical);
    return;
}
QString text = report->text();
if (serviceFile)
    text += QStringLiteral("\n\nLe impostazioni dello studio importate valgono dal prossimo avvio di Velk.");
if (!localInUse())
    text += QStringLiteral("\n\nI dati sono nell'archivio locale di questa postazione (") + target +
            QStringLiteral("); per portarli nell'archivio in uso: \"trasferisci su archivio remoto\".");
s.log().write(QStringLiteral(">[start:importa_mdb]importazione eseguita"));
m_prompter.inform(text, title, PromptIcon::Information);
if (m_reloadList)
    m_reloadList();
}

void MaintenanceCommands::automaticBackup()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    BusyPointer busy;
    AutoBackup::onExit(s.location.archivePath, s.dataFolder(), s.clock().today(), s.settings(), s.log(), m_prompter);
}
