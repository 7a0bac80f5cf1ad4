#include "SqlDialect.h"

QString SqlDialect::autoIncrementKey() const
{
    return isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                        : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqlDialect::booleanType() const
{
    return isPostgres() ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
}

QString SqlDialect::dateType() const
{
    // SQLite keeps ISO "YYYY-MM-DD" text, which sorts and compares as dates.
    return isPostgres() ? QStringLiteral("DATE") : QStringLiteral("TEXT");
}

QString SqlDialect::dateTimeType() const
{
    return isPostgres() ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
}

QString SqlDialect::singleType() const
{
    return isPostgres() ? QStringLiteral("REAL") : QStringLiteral("REAL");
}

QString SqlDialect::doubleType() const
{
    return isPostgres() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
}

QString SqlDialect::longTextType() const
{
    return QStringLiteral("TEXT");
}

QString SqlDialect::textType(int n) const
{
    if (n <= 0)
        return QStringLiteral("TEXT");
    return isPostgres() ? QStringLiteral("VARCHAR(%1)").arg(n) : QStringLiteral("TEXT");
}

QString SqlDialect::likePrefix(const QString &column) const
{
    // PostgreSQL ignores case for every letter (in a UTF-8 database ILIKE is LIKE on both
    // sides lowered; written out, an index on lower(column) serves it); SQLite's LIKE
    // only for ASCII, so callers that need accented names compare a folded column.
    return isPostgres() ? QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '\\'").arg(column)
                        : column + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString SqlDialect::escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
