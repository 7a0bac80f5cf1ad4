#include "PatientList.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "SqlDialect.h"
#include "SqliteFunctions.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

PatientList::Statement listStatement(const SqlDialect &dialect, const QString &where, const QVariantList &values)
{
    // Surname then first name as the doctor reads them, not upper case before lower.
    const QString order = dialect.isPostgres()
                              ? QStringLiteral(" ORDER BY lower(cognome), lower(nome), cognome, nome")
                              : QStringLiteral(" ORDER BY velk_fold(cognome), velk_fold(nome), cognome, nome");
    return {QStringLiteral("SELECT id, completo, nascita, mille_import FROM clienti") + where + order, values};
}

} // namespace

QString PatientList::fold(const QString &text)
{
    return SqliteFunctions::fold(text);
}

PatientList::Statement PatientList::startingWithStatement(const SqlDialect &dialect, const QString &prefix)
{
    if (dialect.isPostgres())
        return listStatement(dialect,
                             QStringLiteral(" WHERE ") + dialect.likePrefix(QStringLiteral("completo")) +
                                 QStringLiteral(" AND status <> ?"),
                             {QString(SqlDialect::escapeLike(prefix) + QLatin1Char('%')), false});
    return listStatement(dialect, QStringLiteral(" WHERE velk_fold(completo) LIKE ? ESCAPE '\\' AND status <> ?"),
                         {QString(SqlDialect::escapeLike(fold(prefix)) + QLatin1Char('%')), false});
}

QList<PatientListRow> PatientList::run(const Statement &statement, QString *error) const
{
    QSqlQuery q(m_archive.db());
    q.setForwardOnly(true);
    QList<PatientListRow> rows;
    if (!q.prepare(statement.sql)) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    for (const QVariant &v : statement.values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDate(), q.value(3).toBool()});
    return rows;
}

// "status <> false" rather than "= true": a yes/no kept as -1 (as older archives do)
// is still yes.
QList<PatientListRow> PatientList::active(QString *error) const
{
    return run(listStatement(m_archive.database().dialect(), QStringLiteral(" WHERE status <> ?"), {false}), error);
}

QList<PatientListRow> PatientList::all(QString *error) const
{
    return run(listStatement(m_archive.database().dialect(), QString(), {}), error);
}

QList<PatientListRow> PatientList::startingWith(const QString &prefix, QString *error) const
{
    return run(startingWithStatement(m_archive.database().dialect(), prefix), error);
}

std::optional<QString> PatientList::idForMillewinCode(const QString &code) const
{
    const QVariant id =
        m_archive.database().scalar(QStringLiteral("SELECT id FROM clienti WHERE mille_codice = ?"), {code});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toString();
}
