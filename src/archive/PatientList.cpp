#include "PatientList.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "SqlDialect.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

const char *const kFold = "velk_fold";

void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = PatientList::fold(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// SQLite's own LIKE and lower() ignore case for ASCII letters only, so "È" would not
// find "è": the archive connection gets a folding function that knows every letter.
// Registered once per connection (connection names are never reused in a run).
bool registerFold(const QSqlDatabase &db)
{
    static QSet<QString> registered;
    if (registered.contains(db.connectionName()))
        return true;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.data());
    if (!sqlite || sqlite3_create_function_v2(sqlite, kFold, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                              foldFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    registered.insert(db.connectionName());
    return true;
}

} // namespace

QString PatientList::fold(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QList<PatientListRow> PatientList::run(const QString &where, const QVariantList &values, QString *error) const
{
    Database &db = m_archive.database();
    const bool postgres = db.dialect().isPostgres();
    if (!postgres)
        registerFold(db.db());
    // Surname then first name as the doctor reads them, not upper case before lower.
    const QString order =
        postgres ? QStringLiteral(" ORDER BY lower(cognome), lower(nome), cognome, nome")
                 : QStringLiteral(" ORDER BY velk_fold(cognome), velk_fold(nome), cognome, nome");
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    QList<PatientListRow> rows;
    if (!q.prepare(QStringLiteral("SELECT id, completo, nascita, mille_import FROM clienti") + where +
                   order)) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    for (const QVariant &v : values)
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
    return run(QStringLiteral(" WHERE status <> ?"), {false}, error);
}

QList<PatientListRow> PatientList::all(QString *error) const
{
    return run(QString(), {}, error);
}

QList<PatientListRow> PatientList::startingWith(const QString &prefix, QString *error) const
{
    Database &db = m_archive.database();
    if (db.dialect().isPostgres())
        return run(QStringLiteral(" WHERE ") + db.dialect().likePrefix(QStringLiteral("completo")) +
                       QStringLiteral(" AND status <> ?"),
                   {QString(SqlDialect::escapeLike(prefix) + QLatin1Char('%')), false}, error);
    return run(QStringLiteral(" WHERE velk_fold(completo) LIKE ? ESCAPE '\\' AND status <> ?"),
               {QString(SqlDialect::escapeLike(fold(prefix)) + QLatin1Char('%')), false}, error);
}

std::optional<QString> PatientList::idForMillewinCode(const QString &code) const
{
    const QVariant id =
        m_archive.database().scalar(QStringLiteral("SELECT id FROM clienti WHERE mille_codice = ?"), {code});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toString();
}
