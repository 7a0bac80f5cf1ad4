#pragma once

#include <QDialog>
#include <array>
#include <functional>

class Clock;
class Prompter;
class QCheckBox;
class QLabel;
class QRadioButton;
class RemoteArchiveChoice;
class Settings;

/// The settings panel `confmenu`: an icon per configuration window, the clock, and the
/// frame "accesso remoto" with the archive location (RemoteArchiveChoice).
class ConfmenuWindow : public QDialog {
    Q_OBJECT
public:
    /// The panel's entries, by icon index: 0 help, 1 messages and intervals, 2
    /// password, 3 model editor, 4 default printer, 5 indications, 7 margins and fonts,
    /// 8 page layout editor, 9 custom text menu, 10 the users' names (6 is "salva
    /// modifiche ed esci"). An entry without a function is greyed.
    using Entries = std::array<std::function<void()>, 11>;

    /// `serviceOption` is the service database's mode in force (0 local, 1 remote, 2
    /// shared).
    ConfmenuWindow(RemoteArchiveChoice &choice, const Entries &entries, int serviceOption, Prompter &prompter,
                   const Clock &clock, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }

    /// Icon i or its menu item.
    void openEntry(int index);
    /// "Salva ed esci": the remote-access choices, then close.
    void saveAndClose();
    /// "localizza db remoto" and "indirizzo PostgreSQL".
    void locateFile();
    void typeAddress();

protected:
    void done(int result) override;

private:
    void buildMenus();
    void showChoice();
    void onRemoteToggled(bool remote);
    void tick();

    RemoteArchiveChoice &m_choice;
    Entries m_entries;
    Prompter &m_prompter;
    const Clock &m_clock;
    Settings *m_settings = nullptr;
    QRadioButton *m_mode[2] = {};
    QLabel *m_path = nullptr;
    QCheckBox *m_autoLocal = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    bool m_opening = true;
};
