#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QPushButton;

/// The user list `frm_users` ("Utenti Registrati"): one line per user with its "ok"
/// button (enabled for the users that exist); a button or the key "1", "2" or "3"
/// chooses the user. "ESCI", Esc or the close box choose nobody.
class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(const QStringList &names, QWidget *parent = nullptr);

    /// The number (1 to 3) of the user chosen, nothing until one is.
    std::optional<int> chosen() const { return m_chosen; }
    /// Chooses user `number` when he exists.
    void choose(int number);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_names;
    QPushButton *m_ok[3] = {};
    std::optional<int> m_chosen;
};
