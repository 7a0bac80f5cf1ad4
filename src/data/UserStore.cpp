#include "UserStore.h"

#include "ServiceDb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString keyOf(int number)
{
    return QStringLiteral("utente%1").arg(number);
}

} // namespace

QStringList UserStore::names() const
{
    QStringList out;
    QSqlQuery q(m_service.db());
    q.prepare(QStringLiteral("SELECT valore FROM installazione WHERE chiave = ?"));
    for (int n = 1; n <= MaxUsers; ++n) {
        q.bindValue(0, keyOf(n));
        out << ((q.exec() && q.next()) ? q.value(0).toString().trimmed() : QString());
    }
    return out;
}

bool UserStore::anyNamed() const
{
    return count(names()) > 0;
}

QString UserStore::firstName() const
{
    for (const QString &name : names())
        if (!name.isEmpty())
            return name;
    return {};
}

int UserStore::count(const QStringList &names)
{
    int n = 0;
    for (const QString &name : names)
        if (!name.trimmed().isEmpty())
            ++n;
    return n;
}

bool UserStore::setNames(const QStringList &names, QString *error)
{
    QSqlDatabase db = m_service.db();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO installazione (chiave, valore) VALUES (?, ?) "
                             "ON CONFLICT(chiave) DO UPDATE SET valore = excluded.valore"));
    for (int n = 1; n <= MaxUsers; ++n) {
        q.bindValue(0, keyOf(n));
        q.bindValue(1, names.value(n - 1).trimmed().left(MaxNameLength));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}
