#include "QtAccessDialogs.h"

#include "SetpwdWindow.h"
#include "UserNamesWindow.h"
#include "UsersWindow.h"

std::optional<QStringList> QtAccessDialogs::askUserNames()
{
    UserNamesWindow window({}, m_prompter, true, m_parent);
    window.exec();
    return window.names();
}

std::optional<int> QtAccessDialogs::chooseUser(const QStringList &names)
{
    UsersWindow window(names, m_parent);
    window.exec();
    return window.chosen();
}

PasswordCheck::Outcome QtAccessDialogs::runPasswordWindow(PasswordCheck &check, const QString &userName)
{
    SetpwdWindow window(check, userName, m_parent);
    window.exec();
    return window.outcome();
}
