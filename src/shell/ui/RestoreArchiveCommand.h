#pragma once

#include <QObject>
#include <functional>

class MainWindowUi;
class Prompter;
class Session;

/// "ripristina da copia di backup" (menu "Gestione archivio"): a backup copy chosen by the
/// doctor takes the place of this workstation's archive (ArchiveRestore), which is closed
/// meanwhile and opened again afterwards.
class RestoreArchiveCommand : public QObject {
    Q_OBJECT
public:
    /// `leavePatient` empties the main window first (after the unprinted-report question;
    /// false when the doctor cancels); `reloadList` lists the patients again afterwards.
    RestoreArchiveCommand(Session &session, Prompter &prompter, MainWindowUi &ui,
                          std::function<bool()> leavePatient, std::function<void()> reloadList,
                          QObject *parent);

    void ripristina();

private:
    Session &m_session;
    Prompter &m_prompter;
    std::function<bool()> m_leavePatient;
    std::function<void()> m_reloadList;
};
