#include "MillewinAccount.h"

#include "SecretStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString MillewinAccount::secretKey()
{
    return QStringLiteral("millewin/password");
}

MillewinAccount MillewinAccount::read(const QSqlDatabase &service, SecretStore &secrets, QString *error)
{
    MillewinAccount account;
    QString tablePassword;
    QSqlQuery q(service);
    if (q.exec(QStringLiteral("SELECT userid, password FROM millewin ORDER BY numero LIMIT 1"))) {
        if (q.next()) {
            account.userid = q.value(0).toString();
            tablePassword = q.value(1).toString();
        }
    } else if (error) {
        *error = q.lastError().text();
    }
    const std::optional<QString> kept = secrets.read(secretKey());
    account.password = kept ? *kept : tablePassword;
    return account;
}

bool MillewinAccount::write(const QSqlDatabase &service, SecretStore &secrets, const MillewinAccount &account,
                            QString *error)
{
    if (!secrets.write(secretKey(), account.password, error))
        return false;
    QSqlQuery q(service);
    if (!q.exec(QStringLiteral("SELECT numero FROM millewin ORDER BY numero LIMIT 1"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    const bool exists = q.next();
    const QVariant numero = exists ? q.value(0) : QVariant(1);
    q.finish();
    QSqlQuery w(service);
    w.prepare(exists ? QStringLiteral("UPDATE millewin SET userid = ?, password = '' WHERE numero = ?")
                     : QStringLiteral("INSERT INTO millewin (userid, password, numero) VALUES (?, '', ?)"));
    w.addBindValue(account.userid);
    w.addBindValue(numero);
    if (!w.exec()) {
        if (error)
            *error = w.lastError().text();
        return false;
    }
    return true;
}

MillewinAccount::Move MillewinAccount::moveTablePassword(const QSqlDatabase &service, SecretStore &secrets,
                                                         QString *error)
{
    QSqlQuery q(service);
    if (!q.exec(QStringLiteral("SELECT numero, password FROM millewin ORDER BY numero LIMIT 1")) ||
        !q.next() || q.value(1).toString().isEmpty())
        return Move::Nothing;
    const QVariant numero = q.value(0);
    const QString password = q.value(1).toString();
    q.finish();
    if (!secrets.read(secretKey()) && !secrets.write(secretKey(), password, error))
        return Move::Failed;
    QSqlQuery w(service);
    w.prepare(QStringLiteral("UPDATE millewin SET password = '' WHERE numero = ?"));
    w.addBindValue(numero);
    if (!w.exec()) {
        if (error)
            *error = w.lastError().text();
        return Move::Failed;
    }
    return Move::Moved;
}
