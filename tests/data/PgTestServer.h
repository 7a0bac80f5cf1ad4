#pragma once

#include "Database.h"

#include <memory>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>

/// The address of the private PostgreSQL cluster the test command starts
/// ($VELK_TEST_PG). In CI a missing server fails the test; on a developer's machine
/// without one the test is skipped.
inline QString pgTestAddress()
{
    return qEnvironmentVariable("VELK_TEST_PG");
}

#define VELK_REQUIRE_PG()                                                                  \
    do {                                                                                   \
        if (pgTestAddress().isEmpty()) {                                                   \
            if (qEnvironmentVariableIsSet("CI"))                                           \
                FAIL() << "VELK_TEST_PG is not set: the test command must start PostgreSQL"; \
            GTEST_SKIP() << "no PostgreSQL test server (VELK_TEST_PG)";                    \
        }                                                                                  \
    } while (0)

/// A PostgreSQL database of its own for one test on the test server, with UTF-8 text and
/// case rules, dropped afterwards: tests run in parallel and never share tables.
class PgScratch {
public:
    PgScratch()
    {
        const QUrl server(pgTestAddress());
        static QAtomicInt counter;
        m_name = QStringLiteral("velk_t%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1));
        QUrl maintenance(server);
        maintenance.setPath(QStringLiteral("/postgres"));
        m_admin = Database::openPostgres(maintenance.toString(), &m_error);
        if (!m_admin)
            return;
        if (!m_admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                               .arg(m_name),
                           {}, &m_error))
            return;
        QUrl address(server);
        address.setPath(QLatin1Char('/') + m_name);
        m_address = address.toString();
    }
    ~PgScratch()
    {
        if (m_admin && !m_address.isEmpty())
            m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    /// The postgresql:// address of the new database (empty when it could not be made).
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<Database> m_admin;
    QString m_name;
    QString m_address;
    QString m_error;
};

/// A PostgreSQL server of its own for one test, which the test can stop and start again
/// under a running program (scripts/pg-test-server.sh): the shared test server must stay
/// up for the tests running beside it.
class PgPrivateCluster {
public:
    PgPrivateCluster()
    {
        m_folder = QStringLiteral("/tmp/velk-pg-outage-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->bounded(1000000));
        const int port = 20000 + QRandomGenerator::global()->bounded(20000);
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_folder, QString::number(port)});
        p.waitForFinished(120000);
        m_address = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (p.exitCode() != 0)
            m_error = QString::fromUtf8(p.readAllStandardError());
    }
    ~PgPrivateCluster() { run(QStringLiteral("stop")); }

    QString address() const { return m_address; }
    QString error() const { return m_error; }
    /// The server goes away: its connections are cut, its data stays.
    bool pause() { return run(QStringLiteral("pause")); }
    /// And comes back on the same address.
    bool resume() { return run(QStringLiteral("resume")); }

private:
    static QString script()
    {
        return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/scripts/pg-test-server.sh");
    }
    bool run(const QString &command)
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), command, m_folder});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_folder;
    QString m_address;
    QString m_error;
};
