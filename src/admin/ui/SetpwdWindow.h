#pragma once

#include "PasswordCheck.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The password window `setpwd` ("Login"): the box, "OK" (or Enter), "ESCI",
/// "visualizza caratteri", "TASTIERA SU SCHERMO" and a warning while Caps Lock is on.
/// What a typed password means is PasswordCheck's.
class SetpwdWindow : public QDialog {
    Q_OBJECT
public:
    SetpwdWindow(PasswordCheck &check, const QString &userName, QWidget *parent = nullptr);

    /// How the window closed (Closed until something else happened).
    PasswordCheck::Outcome outcome() const { return m_outcome; }

    /// A hidden command of the password box: `key` with Shift, Ctrl and Alt held.
    void setHiddenCommand(int key, std::function<void()> command)
    {
        m_hidden.insert(key, std::move(command));
    }

    /// "OK" (and Enter in the box).
    void ok();
    /// "ESCI": the program ends.
    void exitProgram();
    /// True while the Caps Lock warning is shown.
    bool capsLockWarningShown() const;

    /// The on-screen keyboard programs looked for, in order.
    static QStringList onScreenKeyboards();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onScreenKeyboard();
    void refresh();

    PasswordCheck &m_check;
    PasswordCheck::Outcome m_outcome = PasswordCheck::Outcome::Closed;
    QHash<int, std::function<void()>> m_hidden;
    QLabel *m_instruction = nullptr;
    QLabel *m_capsLock = nullptr;
    QLineEdit *m_box = nullptr;
    QCheckBox *m_show = nullptr;
    QString m_keyboard; ///< the on-screen keyboard found, empty when none is installed
    bool m_opened = false;
};
