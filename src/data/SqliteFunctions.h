#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3;

/// Velk's own SQL functions on SQLite connections. `velk_fold(text)` folds case the way
/// the patient search does, for every letter (SQLite's own LIKE and lower() know ASCII
/// only, so "È" would not find "è").
namespace SqliteFunctions {

/// The case folding of names: the same for the typed text and the stored names.
QString fold(const QString &text);

/// Adds the functions to a SQLite connection; false when they could not be added.
bool registerOn(sqlite3 *connection);
/// The same on an open Qt connection; false for a connection that is not SQLite.
bool registerOn(const QSqlDatabase &db);

} // namespace SqliteFunctions

/// A function of the caller's own on a SQLite connection for as long as this object
/// lives: SQLite calls `body` with the arguments of each call (NULL as an invalid
/// QVariant, integers as qlonglong, reals as double, texts as QString) and takes its
/// result (an invalid or null QVariant is NULL). Not deterministic: SQLite calls it for
/// each row, in the order it visits them.
class SqliteScalarFunction {
public:
    using Body = std::function<QVariant(const QVariantList &arguments)>;

    SqliteScalarFunction(const QSqlDatabase &db, const QString &name, int arguments, Body body);
    ~SqliteScalarFunction();
    SqliteScalarFunction(const SqliteScalarFunction &) = delete;
    SqliteScalarFunction &operator=(const SqliteScalarFunction &) = delete;

    /// False when the connection is not SQLite or the function could not be added.
    bool isValid() const { return m_connection != nullptr; }

private:
    sqlite3 *m_connection = nullptr;
    QByteArray m_name;
    int m_arguments = 0;
    Body m_body;
};
