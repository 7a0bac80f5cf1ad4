#pragma once

#include "PasswordCheck.h"

#include <QStringList>
#include <optional>

/// The windows of the access check: the users' names at a first start, the user list
/// `frm_users` and the password window `setpwd`. The desktop program shows them; tests
/// and scripted starts answer them through a Prompter (PrompterAccessDialogs).
class AccessDialogs {
public:
    virtual ~AccessDialogs() = default;

    /// The names of the (up to three) users, in user order, asked when the service
    /// database names nobody; nothing when the doctor gave up.
    virtual std::optional<QStringList> askUserNames() = 0;
    /// `frm_users`: the number (1 to 3) of the user chosen among `names` (an empty name
    /// is no user); nothing on "ESCI", Esc or the close box.
    virtual std::optional<int> chooseUser(const QStringList &names) = 0;
    /// `setpwd`, driven by `check` until it closes (Esc closes it: Closed).
    virtual PasswordCheck::Outcome runPasswordWindow(PasswordCheck &check, const QString &userName) = 0;
};

class Prompter;

/// The access windows as plain questions of a Prompter: each typed text is the reply
/// to one `input` (nothing: Esc). What tests and unattended starts use.
class PrompterAccessDialogs : public AccessDialogs {
public:
    explicit PrompterAccessDialogs(Prompter &prompter) : m_prompter(prompter) {}

    std::optional<QStringList> askUserNames() override;
    std::optional<int> chooseUser(const QStringList &names) override;
    PasswordCheck::Outcome runPasswordWindow(PasswordCheck &check, const QString &userName) override;

private:
    Prompter &m_prompter;
};
