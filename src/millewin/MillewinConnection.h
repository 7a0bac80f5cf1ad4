#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class DiagnosticLog;

/// The one connection to the Millewin database, through the ODBC driver manager. Every
/// statement goes with its values bound to "?" placeholders; results are read forward.
///
/// A connection the server dropped (a restart, the network gone) is noticed when a
/// statement fails with the link gone, and opened again once with its string before the
/// statement is given up; a statement that failed that way, or ran past its time-out,
/// counts as Millewin unreachable.
class MillewinConnection {
public:
    /// Seconds a data source may take to answer before the opening gives up.
    static constexpr int kLoginTimeoutSeconds = 5;
    /// Seconds one statement may run before the driver gives it up: a busy or silent
    /// server must not hold the window.
    static constexpr int kStatementTimeoutSeconds = 15;
    /// After a failed reopening, statements fail at once for this long instead of waiting
    /// for the server again (a search runs at every keystroke); `ensureOpen` tries anyway.
    static constexpr int kReopenPauseSeconds = 10;

    /// Why the last statement (or opening) failed.
    enum class Failure {
        None,
        Statement,   ///< the server refused the statement
        Unreachable, ///< the server is away, the link dropped or the time-out ran out
    };

    MillewinConnection();
    ~MillewinConnection();
    MillewinConnection(const MillewinConnection &) = delete;
    MillewinConnection &operator=(const MillewinConnection &) = delete;

    /// Opens a connection string (the OLE DB form is translated for ODBC). False, with the
    /// driver's text (never the password), when the data source cannot be reached within
    /// `loginTimeoutSeconds`. The string is kept for reopening either way.
    bool open(const QString &connect, QString *error = nullptr,
              int loginTimeoutSeconds = kLoginTimeoutSeconds);
    bool isOpen() const;
    /// Makes sure the connection can be used: opens it again with its string when it was
    /// closed, or when the driver already knows the link is gone (no round trip).
    bool ensureOpen(QString *error = nullptr);
    void close();
    /// The string opened (as configured, password included: never show it as it is).
    QString connectString() const { return m_connect; }

    /// Runs one statement with `values` bound in order; the query stands before its first
    /// row (read it with next()). Nothing, with the driver's text, on failure. Outside a
    /// transaction a dropped link is opened again once and the statement run again.
    std::unique_ptr<QSqlQuery> execute(const QString &sql, const QVariantList &values = {},
                                       QString *error = nullptr);
    /// Why the last statement failed (None after a success).
    Failure lastFailure() const { return m_lastFailure; }

    /// Statements from here to `commit` are stored together or not at all.
    bool transaction(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();

    /// The statement time-out (seconds, 0 for none).
    void setStatementTimeout(int seconds) { m_statementTimeout = seconds; }
    int statementTimeout() const { return m_statementTimeout; }

    /// Where a dropped link and its reopening are noted (and on standard error).
    void setLog(const DiagnosticLog *log) { m_log = log; }
    /// Told after every statement that succeeded outside a transaction, and after every
    /// commit: Millewin answers.
    void setSuccessListener(std::function<void()> listener) { m_onSuccess = std::move(listener); }

private:
    QString scrub(const QString &text) const;
    std::unique_ptr<QSqlQuery> run(const QString &sql, const QVariantList &values, QString *error);
    /// True when the link to the server is gone (the driver says so, or a trivial
    /// statement fails too).
    bool linkLost();
    bool driverSaysDead() const;
    /// Opens the connection again after it was lost; `forced` ignores the pause after a
    /// failed attempt.
    bool reopen(bool forced, QString *error);
    void succeeded();

    QString m_name;
    QString m_connect;
    int m_timeout = kLoginTimeoutSeconds;
    int m_statementTimeout = kStatementTimeoutSeconds;
    bool m_inTransaction = false;
    Failure m_lastFailure = Failure::None;
    qint64 m_reopenFailedAt = 0; ///< ms since the epoch of the last failed reopening, 0 for none
    QString m_reopenError;
    const DiagnosticLog *m_log = nullptr;
    std::function<void()> m_onSuccess;
};
