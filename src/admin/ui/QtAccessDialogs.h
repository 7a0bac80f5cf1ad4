#pragma once

#include "AccessDialogs.h"

class Prompter;
class QWidget;

/// The access windows of the desktop program: `utenti` at a first start, `frm_users`
/// and `setpwd`.
class QtAccessDialogs : public AccessDialogs {
public:
    explicit QtAccessDialogs(Prompter &prompter, QWidget *parent = nullptr)
        : m_prompter(prompter), m_parent(parent)
    {
    }

    std::optional<QStringList> askUserNames() override;
    std::optional<int> chooseUser(const QStringList &names) override;
    PasswordCheck::Outcome runPasswordWindow(PasswordCheck &check, const QString &userName) override;

private:
    Prompter &m_prompter;
    QWidget *m_parent;
};
