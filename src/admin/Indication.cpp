#include "Indication.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

Indication fromQuery(const QSqlQuery &q)
{
    Indication i;
    i.id = q.value(0).toInt();
    i.patologia = q.value(1).toString();
    i.commento = q.value(2).toString();
    i.min = q.value(3).toDouble();
    i.target = q.value(4).toDouble();
    i.max = q.value(5).toDouble();
    return i;
}

} // namespace

IndicationStore::IndicationStore(const QSqlDatabase &db) : m_connection(db.connectionName()) {}

QList<Indication> IndicationStore::all() const
{
    QList<Indication> list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT id, patologia, commento, min, target, max FROM patologie ORDER BY id")))
        return list;
    while (q.next())
        list << fromQuery(q);
    return list;
}

Indication IndicationStore::find(int id) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT id, patologia, commento, min, target, max FROM patologie WHERE id = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return fromQuery(q);
    return {};
}

int IndicationStore::insert(const Indication &i)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO patologie (patologia, commento, min, target, max) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(i.patologia);
    q.addBindValue(i.commento);
    q.addBindValue(i.min);
    q.addBindValue(i.target);
    q.addBindValue(i.max);
    if (!q.exec())
        return 0;
    return q.lastInsertId().toInt();
}

bool IndicationStore::update(const Indication &i)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("UPDATE patologie SET patologia = ?, commento = ?, min = ?, target = ?, max = ? WHERE id = ?"));
    q.addBindValue(i.patologia);
    q.addBindValue(i.commento);
    q.addBindValue(i.min);
    q.addBindValue(i.target);
    q.addBindValue(i.max);
    q.addBindValue(i.id);
    return q.exec() && q.numRowsAffected() == 1;
}

bool IndicationStore::remove(int id)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM patologie WHERE id = ?"));
    q.addBindValue(id);
    return q.exec() && q.numRowsAffected() == 1;
}
