#include "SqliteFunctions.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = SqliteFunctions::fold(QString::fromUtf16(text, bytes / 2));
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

QVariant argument(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    default: {
        const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(value));
        return QString::fromUtf16(text, sqlite3_value_bytes16(value) / 2);
    }
    }
}

void callBody(sqlite3_context *context, int count, sqlite3_value **argv)
{
    const auto &body = *static_cast<SqliteScalarFunction::Body *>(sqlite3_user_data(context));
    QVariantList arguments;
    arguments.reserve(count);
    for (int i = 0; i < count; ++i)
        arguments.append(argument(argv[i]));
    const QVariant result = body(arguments);
    if (!result.isValid() || result.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    switch (result.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_result_int64(context, result.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(context, result.toDouble());
        break;
    default: {
        const QString text = result.toString();
        sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

SqliteScalarFunction::SqliteScalarFunction(const QSqlDatabase &db, const QString &name, int arguments, Body body)
    : m_name(name.toUtf8()), m_arguments(arguments), m_body(std::move(body))
{
    sqlite3 *connection = handleOf(db);
    if (connection && sqlite3_create_function_v2(connection, m_name.constData(), arguments, SQLITE_UTF16, &m_body,
                                                 callBody, nullptr, nullptr, nullptr) == SQLITE_OK)
        m_connection = connection;
}

SqliteScalarFunction::~SqliteScalarFunction()
{
    if (m_connection)
        sqlite3_create_function_v2(m_connection, m_name.constData(), m_arguments, SQLITE_UTF16, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
}

namespace SqliteFunctions {

QString fold(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool registerOn(sqlite3 *connection)
{
    return connection && sqlite3_create_function_v2(connection, "velk_fold", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                                    nullptr, foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool registerOn(const QSqlDatabase &db)
{
    return registerOn(handleOf(db));
}

} // namespace SqliteFunctions
