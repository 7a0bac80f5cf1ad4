#pragma once

#include <QDialog>

class DiagnosticLog;
class MillewinLogin;
class Prompter;
class QComboBox;
class QLineEdit;

/// `frm_mw_access` ("Account MW"): the doctor picks his Millewin user name and types his
/// Millewin password. What the password means is MillewinLogin's.
class FrmMwAccessWindow : public QDialog {
    Q_OBJECT
public:
    FrmMwAccessWindow(MillewinLogin &login, Prompter &prompter, const QString &modeName,
                      QWidget *parent = nullptr);

    /// Fills the user list; false (the doctor was told why) when nobody can log in and
    /// the window must not open.
    bool load();
    /// OK (and Enter in the password box).
    void ok();

    /// Loads the list and, when there is someone to log in, shows the window modally.
    /// True when the doctor is logged into Millewin afterwards.
    static bool login(MillewinLogin &login, Prompter &prompter, const QString &modeName,
                      QWidget *parent = nullptr, const DiagnosticLog *log = nullptr);

    /// Where a failure to read Millewin's users is logged besides the message.
    void setLog(const DiagnosticLog *log) { m_log = log; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MillewinLogin &m_login;
    Prompter &m_prompter;
    QComboBox *m_users = nullptr;
    QLineEdit *m_password = nullptr;
    const DiagnosticLog *m_log = nullptr;
};
