#include "MaintenanceCommands.h"

#include "ArchiveBackup.h"
#include "ArchiveCompaction.h"
#include "ArchiveDb.h"
#include "ArchiveSync.h"
#include "AutoBackup.h"
#include "Database.h"
#include "FrmSyncWindow.h"
#include "MainWindowUi.h"
#include "Prompter.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QWidget>

namespace {

// The wait pointer for the length of a command that keeps the window busy.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MaintenanceCommands::MaintenanceCommands(Session &session, Prompter &prompter, MainWindowUi &ui, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_window(window)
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
    // The dialog first, the wait pointer only for the copy itself.
    ArchiveBackup::backupArchivio(m_prompter, s.location.archivePath, s.dataFolder(), s.clock().today());
}

void MaintenanceCommands::compact()
{
    Session &s = m_session;
    const QString local = s.location.localArchivePath;
    s.log().write(QStringLiteral(">[start:compatta_click]compattazione di ") + local);
    ArchiveCompaction::compattaDatabase(
        m_prompter, local, localInUse(), [&s] { s.closeArchive(); },
        [&s](QString *error) {
            BusyPointer busy;
            auto archive = ArchiveDb::open(s.location.archivePath, error);
            if (!archive)
                return false;
            s.setArchive(std::move(archive));
            return true;
        });
}

void MaintenanceCommands::synchronise()
{
    Session &s = m_session;
    FrmSyncWindow window(s.location.localArchivePath, m_prompter, m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.exec();
    // The main window lists its patients again when it is active again.
}

void MaintenanceCommands::importJet()
{
}

void MaintenanceCommands::automaticBackup()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    BusyPointer busy;
    AutoBackup::onExit(s.location.archivePath, s.dataFolder(), s.clock().today(), s.settings(), s.log(), m_prompter);
}
