#include "OdbcInventory.h"

#include <QStringList>

#include <sql.h>
#include <sqlext.h>

namespace {

// One environment handle for the duration of a listing.
class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
            m_env = SQL_NULL_HENV;
        else
            SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment()
    {
        if (m_env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;
    SQLHENV handle() const { return m_env; }

private:
    SQLHENV m_env = SQL_NULL_HENV;
};

QString text(const SQLCHAR *chars, SQLSMALLINT length)
{
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(chars), length);
}

} // namespace

namespace OdbcInventory {

QList<Entry> dataSources()
{
    QList<Entry> list;
    Environment env;
    if (env.handle() == SQL_NULL_HENV)
        return list;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env.handle(), direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        list.append({text(name, nameLength), text(description, descriptionLength)});
        direction = SQL_FETCH_NEXT;
    }
    return list;
}

QList<Entry> drivers()
{
    QList<Entry> list;
    Environment env;
    if (env.handle() == SQL_NULL_HENV)
        return list;
    SQLCHAR name[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env.handle(), direction, name, sizeof name, &nameLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        // The attributes come as "key=value\0key=value\0\0".
        QStringList parts;
        for (SQLSMALLINT i = 0; i < attributesLength;) {
            const char *part = reinterpret_cast<const char *>(attributes) + i;
            const QString one = QString::fromLocal8Bit(part);
            if (one.isEmpty())
                break;
            parts << one;
            i += SQLSMALLINT(qstrlen(part) + 1);
        }
        list.append({text(name, nameLength), parts.join(QStringLiteral("; "))});
        direction = SQL_FETCH_NEXT;
    }
    return list;
}

} // namespace OdbcInventory
