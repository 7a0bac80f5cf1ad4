#include "MillewinLogin.h"

#include "MillewinState.h"

#include <QVariant>

std::optional<QStringList> MillewinLogin::users(QString *error)
{
    if (!m_state.connection->ensureOpen(error))
        return std::nullopt;
    // Only the names: the passwords stay in Millewin.
    auto q = m_state.connection->execute(
        QStringLiteral("SELECT nomepass from users where nomepass<>? order by time_accesso DESC"),
        {QStringLiteral("AMMINISTRATORE")}, error);
    if (!q)
        return std::nullopt;
    QStringList names;
    while (q->next())
        names << q->value(0).toString();
    return names;
}

MillewinLogin::Result MillewinLogin::submit(const QString &user, const QString &typed, QString *error)
{
    m_state.mw_login_ok = false;
    const QString password = typed.trimmed().toUpper();
    if (!m_state.connection->ensureOpen(error))
        return Result::Failed;
    // The chosen user's row alone, compared here.
    auto q = m_state.connection->execute(QStringLiteral("SELECT parola from users where nomepass=?"), {user},
                                         error);
    if (!q)
        return Result::Failed;
    while (q->next()) {
        // A user without a password is nobody's: no typed text opens his account.
        if (q->value(0).isNull())
            continue;
        if (q->value(0).toString().toUpper() == password) {
            m_state.mw_login_ok = true;
            return Result::LoggedIn;
        }
    }
    ++m_state.wrongAttempts;
    return m_state.wrongAttempts > kTolerated ? Result::WrongAndClose : Result::Wrong;
}

bool MillewinLogin::loggedIn() const
{
    return m_state.mw_login_ok;
}
