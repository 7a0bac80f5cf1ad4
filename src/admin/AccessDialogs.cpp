#include "AccessDialogs.h"

#include "Prompter.h"

std::optional<QStringList> PrompterAccessDialogs::askUserNames()
{
    for (;;) {
        const std::optional<QString> name = m_prompter.input(QStringLiteral("Nome del medico che usa Velk:"),
                                                             QStringLiteral("Utenti Registrati"));
        if (!name)
            return std::nullopt;
        if (!name->trimmed().isEmpty())
            return QStringList{name->trimmed(), QString(), QString()};
    }
}

std::optional<int> PrompterAccessDialogs::chooseUser(const QStringList &names)
{
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines << QStringLiteral("%1 - %2").arg(i + 1).arg(names[i]);
    for (;;) {
        const std::optional<QString> key =
            m_prompter.input(lines.join(QLatin1Char('\n')), QStringLiteral("Utenti Registrati"));
        if (!key)
            return std::nullopt;
        // A key of a user who does not exist does nothing.
        bool ok = false;
        const int n = key->trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= names.size() && !names[n - 1].trimmed().isEmpty())
            return n;
    }
}

PasswordCheck::Outcome PrompterAccessDialogs::runPasswordWindow(PasswordCheck &check, const QString &)
{
    check.opened();
    for (;;) {
        const std::optional<QString> typed = m_prompter.input(check.instruction(), QStringLiteral("Login"));
        if (!typed)
            return PasswordCheck::Outcome::Closed;
        const PasswordCheck::Outcome outcome = check.submit(*typed);
        if (outcome != PasswordCheck::Outcome::Stay)
            return outcome;
    }
}
