#include "RestoreArchiveCommand.h"

#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "ArchiveRestore.h"
#include "FailureReport.h"
#include "MainWindowUi.h"
#include "Prompter.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QDir>

namespace {
const QString kTitle = QStringLiteral("ripristina da copia di backup");
const QString kWhere = QStringLiteral("start:ripristina_backup");
} // namespace

RestoreArchiveCommand::RestoreArchiveCommand(Session &session, Prompter &prompter, MainWindowUi &ui,
                                             std::function<bool()> leavePatient,
                                             std::function<void()> reloadList, QObject *parent)
    : QObject(parent), m_session(session), m_prompter(prompter), m_leavePatient(std::move(leavePatient)),
      m_reloadList(std::move(reloadList))
{
    if (QAction *a = ui.action(QStringLiteral("ripristina_backup"))) {
        connect(a, &QAction::triggered, this, &RestoreArchiveCommand::ripristina);
        a->setEnabled(true);
    }
}

void RestoreArchiveCommand::ripristina()
{
    Session &s = m_session;
    const QString archive = s.location.localArchivePath;
    const std::optional<QString> chosen =
        m_prompter.chooseFile(kTitle, QStringLiteral("archivio Velk (*.db);;tutti i file (*)"), false,
                              ArchiveBackup::folder(s.dataFolder()));
    if (!chosen || chosen->trimmed().isEmpty())
        return;
    const QString kept = ArchiveRestore::keptName(archive, s.clock().now());
    if (m_prompter.ask({QStringLiteral("L'archivio di questa postazione (") + archive +
                            QStringLiteral(") sarà sostituito dalla copia\n") + *chosen +
                            QStringLiteral("\nLa copia viene controllata prima; l'archivio attuale resta "
                                           "conservato come ") +
                            QDir::toNativeSeparators(kept) + QStringLiteral("\nProcedere?"),
                        kTitle, PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    if (m_leavePatient && !m_leavePatient())
        return;

    s.log().write(QStringLiteral(">[") + kWhere + QStringLiteral("]ripristino da ") + *chosen);
    // The archive in use is closed while its file changes (the local one; a remote one is
    // not touched and stays open).
    const bool localInUse = s.location.archivePath == archive;
    if (localInUse)
        s.closeArchive();
    QString error;
    std::optional<ArchiveRestore::Outcome> done;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = ArchiveRestore::restore(*chosen, archive, s.clock().now(), &error);
        QApplication::restoreOverrideCursor();
    }
    QString reopenError;
    if (localInUse) {
        if (auto reopened = ArchiveDb::open(s.location.archivePath, &reopenError))
            s.setArchive(std::move(reopened));
    }
    if (!done) {
        FailureReport::show(
            m_prompter, &s.log(), kWhere,
            {QStringLiteral("ripristino non eseguito: l'archivio è rimasto com'era\n") + error, kTitle,
             PromptButtons::Ok, PromptIcon::Critical});
    } else {
        s.log().write(QStringLiteral(">[") + kWhere + QStringLiteral("]archivio ripristinato") +
                      (done->keptAs.isEmpty() ? QString()
                                              : QStringLiteral("; l'archivio sostituito è ") + done->keptAs));
        m_prompter.inform(done->text(), kTitle, PromptIcon::Information);
    }
    if (localInUse && !s.archive())
        FailureReport::show(m_prompter, &s.log(), kWhere,
                            {QStringLiteral("L'archivio non si riapre: ") + reopenError +
                                 QStringLiteral("\nChiudere Velk e riavviarlo."),
                             kTitle, PromptButtons::Ok, PromptIcon::Critical});
    if (m_reloadList && s.archive())
        m_reloadList();
}
