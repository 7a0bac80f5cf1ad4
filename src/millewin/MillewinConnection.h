#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

/// The one connection to the Millewin database, through the ODBC driver manager. Every
/// statement goes with its values bound to "?" placeholders; results are read forward.
class MillewinConnection {
public:
    /// Seconds a data source may take to answer before the opening gives up.
    static constexpr int kLoginTimeoutSeconds = 5;
    /// Seconds one statement may run before the driver gives it up: a busy or silent
    /// server must not hold the window.
    static constexpr int kStatementTimeoutSeconds = 15;

    MillewinConnection();
    ~MillewinConnection();
    MillewinConnection(const MillewinConnection &) = delete;
    MillewinConnection &operator=(const MillewinConnection &) = delete;

    /// Opens a connection string (the OLE DB form is translated for ODBC). False, with the
    /// driver's text (never the password), when the data source cannot be reached within
    /// `loginTimeoutSeconds`.
    bool open(const QString &connect, QString *error = nullptr,
              int loginTimeoutSeconds = kLoginTimeoutSeconds);
    bool isOpen() const;
    /// Opens the connection again with its string when it was closed in the meantime.
    bool ensureOpen(QString *error = nullptr);
    void close();
    /// The string opened (as configured, password included: never show it as it is).
    QString connectString() const { return m_connect; }

    /// Runs one statement with `values` bound in order; the query stands before its first
    /// row (read it with next()). Nothing, with the driver's text, on failure.
    std::unique_ptr<QSqlQuery> execute(const QString &sql, const QVariantList &values = {},
                                       QString *error = nullptr);

    /// Statements from here to `commit` are stored together or not at all.
    bool transaction(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();

    /// The statement time-out (seconds, 0 for none).
    void setStatementTimeout(int seconds) { m_statementTimeout = seconds; }
    int statementTimeout() const { return m_statementTimeout; }

private:
    QString scrub(const QString &text) const;

    QString m_name;
    QString m_connect;
    int m_timeout = kLoginTimeoutSeconds;
    int m_statementTimeout = kStatementTimeoutSeconds;
};
