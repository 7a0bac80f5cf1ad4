#include "PatientList.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "PgCursor.h"
#include "SqlDate.h"
#include "SqlDialect.h"
#include "SqliteFunctions.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

PatientList::Statement listStatement(const SqlDialect &dialect, const QString &where, const QVariantList &values)
{
    // Surname then first name as the doctor reads them, not upper case before lower. On
    // SQLite the stored foldings spare a call of the function for each row.
    const QString order =
        dialect.isPostgres()
            ? QStringLiteral(" ORDER BY lower(cognome), lower(nome), cognome, nome")
            : QStringLiteral(" ORDER BY coalesce(cognome_fold, velk_fold(cognome)), "
                             "coalesce(nome_fold, velk_fold(nome)), cognome, nome");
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
    // The stored folding sorts as its UTF-8 bytes, so the names that begin with the folded
    // prefix are exactly those from the prefix up to (not including) the prefix with its
    // last character moved one on: a range the index serves. A row whose stored folding
    // is missing is compared through the function, as before there was one.
    const QString folded = fold(prefix);
    const std::optional<QString> end = prefixEnd(folded);
    const QString range = end ? QStringLiteral("completo_fold >= ? AND completo_fold < ?")
                              : QStringLiteral("completo_fold >= ?");
    QVariantList values = {folded};
    if (end)
        values << *end;
    values << QString(SqlDialect::escapeLike(folded) + QLatin1Char('%')) << false;
    return listStatement(dialect,
                         QStringLiteral(" WHERE ((") + range +
                             QStringLiteral(") OR (completo_fold IS NULL AND velk_fold(completo) LIKE ? ESCAPE '\\'))"
                                            " AND status <> ?"),
                         values);
}

std::optional<QString> PatientList::prefixEnd(const QString &prefix)
{
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast();
        if (last >= 0x10FFFF)
            continue; // nothing after it: move the character before
        ++last;
        if (last >= 0xD800 && last <= 0xDFFF)
            last = 0xE000; // not characters
        points.append(last);
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
    }
    return std::nullopt;
}

QList<PatientListRow> PatientList::run(const Statement &statement, QString *error) const
{
    QList<PatientListRow> rows;
    m_archive.database().select(statement.sql, statement.values,
                                [&rows](const QSqlQuery &q) {
                                    rows.append({q.value(0).toString(), q.value(1).toString(), sqlDate(q.value(2)),
                                                 q.value(3).toBool()});
                                },
                                error);
    return rows;
}

// "status <> false" rather than "= true": a yes/no kept as -1 (as older archives do)
// is still yes.
PatientList::Statement PatientList::activeStatement(const SqlDialect &dialect)
{
    return listStatement(dialect, QStringLiteral(" WHERE status <> ?"), {false});
}

bool PatientList::namesFolded() const
{
    if (m_archive.database().dialect().isPostgres())
        return false;
    const QVariant unfolded = m_archive.database().scalar(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM clienti WHERE (cognome_fold IS NULL AND cognome IS NOT NULL) "
        "OR (nome_fold IS NULL AND nome IS NOT NULL))"));
    return unfolded.isValid() && unfolded.toInt() == 0;
}

PatientList::Statement PatientList::listInIndexOrder(const QString &where, const QVariantList &values)
{
    // With every name folded this is the order above, and the index clienti_lista gives it.
    return {QStringLiteral("SELECT id, completo, nascita, mille_import FROM clienti") + where +
                QStringLiteral(" ORDER BY cognome_fold, nome_fold, cognome, nome"),
            values};
}

namespace {

// PostgreSQL: a list of tens of thousands of rows straight through libpq (PgCursor), the
// Qt driver's values for each cell cost more than the server's reading. Nothing when the
// columns are not the archive's own (the caller reads through the driver then).
std::optional<QList<PatientListRow>> listThroughCursor(Database &archive, const QString &sql,
                                                       const QVariantList &values, QString *error)
{
    QString numbered;
    int n = 0;
    for (const QChar c : sql)
        numbered += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    QStringList texts;
    for (const QVariant &v : values)
        texts << (v.typeId() == QMetaType::Bool
                      ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                      : v.toString());
    QString why;
    auto cursor = PgCursor::open(archive, numbered, texts, &why);
    if (!cursor) {
        if (why.isEmpty())
            return std::nullopt;
        if (error)
            *error = why;
        return QList<PatientListRow>();
    }
    QList<PatientListRow> rows;
    while (cursor->next()) {
        // id and completo text, nascita date, mille_import boolean.
        if (rows.isEmpty() && (cursor->type(2) != 1082 || cursor->type(3) != 16))
            return std::nullopt;
        rows.append({cursor->text(0), cursor->text(1), cursor->date(2), cursor->boolean(3)});
    }
    if (cursor->failed()) {
        if (error)
            *error = cursor->error();
        return QList<PatientListRow>();
    }
    return rows;
}

// SQLite: the same straight from the engine, without the driver's value for each cell.
// Nothing when the connection is not SQLite's.
std::optional<QList<PatientListRow>> listFromSqlite(Database &archive, const QString &sql,
                                                    const QVariantList &values, QString *error)
{
    const QSqlDatabase db = archive.db();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    auto failed = [&]() -> std::optional<QList<PatientListRow>> {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(statement);
        return QList<PatientListRow>();
    };
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        return failed();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int rc = v.typeId() == QMetaType::Bool
                           ? sqlite3_bind_int(statement, i + 1, v.toBool() ? 1 : 0)
                           : sqlite3_bind_text16(statement, i + 1, v.toString().utf16(),
                                                 int(v.toString().size() * 2), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            return failed();
    }
    auto textOf = [statement](int column) {
        const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
        return t ? QString::fromUtf16(t, sqlite3_column_bytes16(statement, column) / 2) : QString();
    };
    QList<PatientListRow> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        // A yes/no as the driver reads it: a number other than 0, or a text other than
        // "", "0" and "false".
        rows.append({textOf(0), textOf(1), sqlDate(QVariant(textOf(2))),
                     sqlite3_column_type(statement, 3) == SQLITE_TEXT
                         ? QVariant(textOf(3)).toBool()
                         : sqlite3_column_double(statement, 3) != 0});
    if (rc != SQLITE_DONE)
        return failed();
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

QList<PatientListRow> PatientList::runLong(const Statement &statement, QString *error) const
{
    if (auto rows = listFromSqlite(m_archive.database(), statement.sql, statement.values, error))
        return *rows;
    if (auto rows = listThroughCursor(m_archive.database(), statement.sql, statement.values, error))
        return *rows;
    return run(statement, error);
}

QList<PatientListRow> PatientList::active(QString *error) const
{
    if (namesFolded())
        return runLong(listInIndexOrder(QStringLiteral(" WHERE status <> ?"), {false}), error);
    return runLong(activeStatement(m_archive.database().dialect()), error);
}

QList<PatientListRow> PatientList::all(QString *error) const
{
    if (namesFolded())
        return runLong(listInIndexOrder(QString(), {}), error);
    return runLong(listStatement(m_archive.database().dialect(), QString(), {}), error);
}

QList<PatientListRow> PatientList::startingWith(const QString &prefix, QString *error) const
{
    return run(startingWithStatement(m_archive.database().dialect(), prefix), error);
}

std::optional<QString> PatientList::idForMillewinCode(const QString &code, QString *error) const
{
    std::optional<QString> id;
    m_archive.database().select(QStringLiteral("SELECT id FROM clienti WHERE mille_codice = ?"), {code},
                                [&id](const QSqlQuery &q) {
                                    if (!id && !q.value(0).isNull())
                                        id = q.value(0).toString();
                                },
                                error);
    return id;
}
