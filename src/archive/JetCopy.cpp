#include "JetCopy.h"

#include "BatchInsert.h"
#include "Database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A value as the copy keeps it: SQLite's own types, with the reader's meaning kept by the
// column's type.
QVariant stored(const QVariant &value, JetColumn::Type type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case JetColumn::Type::Boolean:
        return qlonglong(value.toBool() ? 1 : 0);
    case JetColumn::Type::Integer:
        return value.toLongLong();
    case JetColumn::Type::Single:
        return double(value.toFloat()); // exact: every single is a double
    case JetColumn::Type::Double:
        return value.toDouble();
    case JetColumn::Type::DateTime: {
        const QString text = value.toDateTime().toUTC().toString(Qt::ISODate);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case JetColumn::Type::Decimal:
    case JetColumn::Type::Text:
    case JetColumn::Type::Memo:
        return value.toString();
    case JetColumn::Type::Binary:
        return {};
    }
    return {};
}

// The value the reader gave, back from the copy.
QVariant restored(const QVariant &value, JetColumn::Type type)
{
    if (type == JetColumn::Type::Boolean)
        return QVariant(!value.isNull() && value.toLongLong() != 0);
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case JetColumn::Type::Boolean:
    case JetColumn::Type::Integer:
        return value.toLongLong();
    case JetColumn::Type::Single:
        return QVariant(float(value.toDouble()));
    case JetColumn::Type::Double:
        return value.toDouble();
    case JetColumn::Type::DateTime: {
        QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODate);
        when.setTimeSpec(Qt::UTC);
        return when;
    }
    case JetColumn::Type::Decimal:
    case JetColumn::Type::Text:
    case JetColumn::Type::Memo:
        return value.toString();
    case JetColumn::Type::Binary:
        return {};
    }
    return {};
}

QString findTable(const QStringList &tables, const QString &name)
{
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

} // namespace

JetCopy::JetCopy(std::unique_ptr<Database> db) : m_db(std::move(db))
{
}

JetCopy::~JetCopy() = default;

bool JetCopy::write(const JetSource &source, const QStringList &wanted, const QString &path,
                    const Progress &progress, QString *error)
{
    if (QFileInfo::exists(path))
        return setError(error, QStringLiteral("il file esiste già: ") + path);
    std::unique_ptr<Database> db = Database::openSqlite(path, false, error);
    if (!db)
        return false;
    QSqlDatabase sql = db->db();
    QSqlQuery q(sql);
    auto fail = [&](const QString &text) {
        sql.rollback();
        return setError(error, text);
    };
    if (!sql.transaction())
        return setError(error, sql.lastError().text());
    if (!q.exec(QStringLiteral("CREATE TABLE velk_jet_tables (position INTEGER, name TEXT, copied TEXT, "
                               "rows INTEGER)")) ||
        !q.exec(QStringLiteral("CREATE TABLE velk_jet_columns (tabella TEXT, position INTEGER, name TEXT, "
                               "type INTEGER)")))
        return fail(q.lastError().text());

    const QStringList tables = source.tables();
    QStringList copy;
    for (const QString &w : wanted) {
        const QString name = findTable(tables, w);
        if (!name.isEmpty() && !copy.contains(name))
            copy << name;
    }
    for (int i = 0; i < tables.size(); ++i) {
        const QString &name = tables.at(i);
        const int n = int(copy.indexOf(name));
        const QString storedAs = n < 0 ? QString() : QStringLiteral("t%1").arg(n);
        // Rows are counted only in the tables read: the others are not opened at all.
        const qint64 rows = n < 0 ? 0 : source.rowCount(name);
        if (!db->exec(QStringLiteral(
                          "INSERT INTO velk_jet_tables (position, name, copied, rows) VALUES (?, ?, ?, ?)"),
                      {i, name,
                       storedAs.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(storedAs),
                       rows},
                      error))
            return fail(error ? *error : QString());
        if (n < 0)
            continue;
        const std::optional<QList<JetColumn>> columns = source.columns(name);
        if (!columns)
            return fail(QStringLiteral("tabella %1 non leggibile").arg(name));
        QStringList names;
        for (int c = 0; c < columns->size(); ++c) {
            names << QStringLiteral("c%1").arg(c);
            if (!db->exec(
                    QStringLiteral(
                        "INSERT INTO velk_jet_columns (tabella, position, name, type) VALUES (?, ?, ?, ?)"),
                    {storedAs, c, columns->at(c).name, int(columns->at(c).type)}, error))
                return fail(error ? *error : QString());
        }
        if (names.isEmpty())
            continue;
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(storedAs, names.join(QStringLiteral(", ")))))
            return fail(q.lastError().text());
        BatchInsert insert(sql, storedAs, names);
        if (!insert.isValid(error))
            return fail(error ? *error : QString());
        qint64 done = 0;
        QString writeError;
        QVariantList values;
        const bool read = source.read(
            name,
            [&](const QVariantList &row) {
                values.clear();
                for (int c = 0; c < columns->size(); ++c)
                    values << stored(row.value(c), columns->at(c).type);
                if (!insert.add(values, &writeError))
                    return false;
                if (++done % 1000 == 0 && progress)
                    progress(name, done, rows);
                return true;
            },
            error);
        if (!read)
            return fail(error ? *error : QString());
        if (!writeError.isEmpty() || !insert.flush(&writeError))
            return fail(writeError);
        if (progress)
            progress(name, done, rows);
    }
    if (!sql.commit())
        return fail(sql.lastError().text());
    return true;
}

std::unique_ptr<JetCopy> JetCopy::open(const QString &path, QString *error)
{
    std::unique_ptr<Database> db = Database::openSqlite(path, true, error);
    if (!db)
        return nullptr;
    std::unique_ptr<JetCopy> copy(new JetCopy(std::move(db)));
    QSqlQuery q(copy->m_db->db());
    if (!q.exec(QStringLiteral("SELECT name, copied, rows FROM velk_jet_tables ORDER BY position"))) {
        setError(error, QStringLiteral("copia delle tabelle non leggibile: ") + q.lastError().text());
        return nullptr;
    }
    QHash<QString, QString> byStoredName;
    while (q.next()) {
        const QString name = q.value(0).toString();
        copy->m_tables << name;
        if (q.value(1).isNull())
            continue;
        Table t;
        t.storedAs = q.value(1).toString();
        t.rows = q.value(2).toLongLong();
        copy->m_copied.insert(name, t);
        byStoredName.insert(t.storedAs, name);
    }
    if (!q.exec(
            QStringLiteral("SELECT tabella, name, type FROM velk_jet_columns ORDER BY tabella, position"))) {
        setError(error, QStringLiteral("copia delle tabelle non leggibile: ") + q.lastError().text());
        return nullptr;
    }
    while (q.next()) {
        const QString name = byStoredName.value(q.value(0).toString());
        const int type = q.value(2).toInt();
        if (name.isEmpty() || type < int(JetColumn::Type::Boolean) || type > int(JetColumn::Type::Binary))
            continue;
        copy->m_copied[name].columns.append({q.value(1).toString(), JetColumn::Type(type)});
    }
    return copy;
}

QStringList JetCopy::tables() const
{
    return m_tables;
}

std::optional<QList<JetColumn>> JetCopy::columns(const QString &table) const
{
    const auto it = m_copied.constFind(table);
    if (it == m_copied.cend())
        return std::nullopt;
    return it->columns;
}

qint64 JetCopy::rowCount(const QString &table) const
{
    return m_copied.value(table).rows;
}

bool JetCopy::read(const QString &table, const std::function<bool(const QVariantList &)> &row,
                   QString *error) const
{
    const auto it = m_copied.constFind(table);
    if (it == m_copied.cend())
        return setError(error, QStringLiteral("tabella non trovata: ") + table);
    if (it->columns.isEmpty())
        return true;
    QSqlQuery q(m_db->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(it->storedAs)))
        return setError(error, q.lastError().text());
    const QList<JetColumn> &columns = it->columns;
    QVariantList values;
    values.reserve(columns.size());
    while (q.next()) {
        values.clear();
        for (int c = 0; c < columns.size(); ++c)
            values << restored(q.value(c), columns.at(c).type);
        if (!row(values))
            break;
    }
    if (q.lastError().isValid())
        return setError(error, q.lastError().text());
    return true;
}
