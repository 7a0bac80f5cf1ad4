#pragma once

#include <QString>

/// The few places where SQLite and PostgreSQL need different SQL.
class SqlDialect {
public:
    enum class Kind { Sqlite, Postgres };

    explicit SqlDialect(Kind kind = Kind::Sqlite) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool isPostgres() const { return m_kind == Kind::Postgres; }

    /// Column type of an automatically numbered integer key.
    QString autoIncrementKey() const;
    /// Column type of a yes/no value.
    QString booleanType() const;
    /// Column type of a date without time.
    QString dateType() const;
    /// Column type of a date with time.
    QString dateTimeType() const;
    /// Column type of a single-precision real.
    QString singleType() const;
    /// Column type of a double-precision real.
    QString doubleType() const;
    /// Column type of a long text.
    QString longTextType() const;
    /// Column type of a text of up to n characters.
    QString textType(int n = 0) const;
    /// A case-insensitive prefix comparison `column LIKE ? ESCAPE '\'` for this engine.
    QString likePrefix(const QString &column) const;
    /// Escapes "%", "_" and "\" so that typed text matches literally in `likePrefix`.
    static QString escapeLike(const QString &text);

private:
    Kind m_kind;
};
