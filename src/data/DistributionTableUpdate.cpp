#include "DistributionTableUpdate.h"

#include "CsvTable.h"
#include "Database.h"
#include "SchemaManager.h"
#include "ServiceDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

const QString kDeclinedKey = QStringLiteral("tabelle_distribuzione_non_aggiornate");

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString DistributionTableUpdate::fingerprint(Database &db, QString *error)
{
    QStringList names = SchemaManager::distributionTables();
    std::sort(names.begin(), names.end());
    QByteArray text;
    for (const QString &name : names) {
        QSqlQuery q(db.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY dose").arg(name))) {
            fail(error, name + QStringLiteral(": ") + q.lastError().text());
            return {};
        }
        QStringList lines;
        while (q.next()) {
            QStringList fields{QString::number(q.value(0).toDouble(), 'g', 10)};
            for (int k = 1; k < q.record().count(); ++k)
                fields << q.value(k).toString();
            lines << fields.join(QLatin1Char(','));
        }
        text += name.toUtf8() + '\n' + lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QStringList DistributionTableUpdate::factoryVersions()
{
    QFile file(QStringLiteral(":/factory/distribution_versions.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList versions;
    for (const QStringList &row : CsvTable::parse(QString::fromUtf8(file.readAll())).rows)
        versions << row.value(1);
    return versions;
}

DistributionTableUpdate::State DistributionTableUpdate::state(Database &db, QString *error)
{
    const QString mine = fingerprint(db, error);
    const QStringList versions = factoryVersions();
    if (mine.isEmpty() || versions.isEmpty())
        return State::Edited;
    if (mine == versions.last())
        return State::Current;
    return versions.contains(mine) ? State::Earlier : State::Edited;
}

bool DistributionTableUpdate::declined(Database &db)
{
    const QString mine = fingerprint(db);
    return !mine.isEmpty() &&
           db.scalar(QStringLiteral("SELECT valore FROM installazione WHERE chiave = ?"), {kDeclinedKey}).toString() ==
               mine;
}

bool DistributionTableUpdate::setDeclined(Database &db, QString *error)
{
    const QString mine = fingerprint(db, error);
    return !mine.isEmpty() &&
           db.exec(QStringLiteral("INSERT INTO installazione (chiave, valore) VALUES (?, ?) "
                                  "ON CONFLICT(chiave) DO UPDATE SET valore = excluded.valore"),
                   {kDeclinedKey, mine}, error);
}

QString DistributionTableUpdate::backupPath(const QString &servicePath, const QDateTime &when)
{
    return QFileInfo(servicePath).dir().filePath(
        QStringLiteral("backup/service-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
        QStringLiteral(".db"));
}

bool DistributionTableUpdate::update(ServiceDb &service, const QString &backup, QString *error)
{
    Database &db = service.database();
    if (QFileInfo::exists(backup))
        return fail(error, QStringLiteral("la copia di backup esiste già: ") + backup);
    if (!QDir().mkpath(QFileInfo(backup).absolutePath()))
        return fail(error, QStringLiteral("cartella non creata: ") + QFileInfo(backup).absolutePath());
    // SQLite writes a consistent copy of the whole database into a new file.
    QString why;
    if (!db.exec(QStringLiteral("VACUUM INTO ?"), {backup}, &why)) {
        QFile::remove(backup);
        return fail(error, QStringLiteral("copia di backup del database di servizio non riuscita: ") + why);
    }
    QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner);

    QSqlDatabase sql = db.db();
    if (!sql.transaction())
        return fail(error, sql.lastError().text());
    for (const QString &table : SchemaManager::distributionTables()) {
        if (!db.exec(QStringLiteral("DELETE FROM %1").arg(table), {}, &why) ||
            !SchemaManager::loadFactoryTable(db, table, &why)) {
            sql.rollback();
            return fail(error, why);
        }
    }
    if (!sql.commit()) {
        why = sql.lastError().text();
        sql.rollback();
        return fail(error, why);
    }
    return true;
}

QString DistributionTableUpdate::question()
{
    return QStringLiteral("Sono disponibili tabelle di distribuzione aggiornate: aggiornare?");
}
