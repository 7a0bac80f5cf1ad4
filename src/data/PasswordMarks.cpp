#include "PasswordMarks.h"

#include "Database.h"
#include "ServiceDb.h"

#include <QtGlobal>

namespace {

QString keyOf(int user)
{
    return QStringLiteral("password_utente%1").arg(qBound(1, user, 3));
}

} // namespace

bool PasswordMarks::isSet(int user) const
{
    return m_service.database()
               .scalar(QStringLiteral("SELECT valore FROM installazione WHERE chiave = ?"), {keyOf(user)})
               .toString() == QLatin1String("1");
}

bool PasswordMarks::set(int user, QString *error)
{
    return m_service.database().exec(
        QStringLiteral("INSERT INTO installazione (chiave, valore) VALUES (?, '1') "
                       "ON CONFLICT(chiave) DO UPDATE SET valore = excluded.valore"),
        {keyOf(user)}, error);
}

bool PasswordMarks::clear(int user, QString *error)
{
    return m_service.database().exec(QStringLiteral("DELETE FROM installazione WHERE chiave = ?"),
                                     {keyOf(user)}, error);
}
