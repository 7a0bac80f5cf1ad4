#pragma once

#include "Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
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

/// A database of its own on the test cluster for one test (test processes run in
/// parallel), dropped afterwards.
class PgScratchDatabase {
public:
    PgScratchDatabase()
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("velk_t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
        auto admin = Database::openPostgres(pgTestAddress());
        if (admin)
            admin->exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        QUrl url(pgTestAddress());
        url.setPath(QLatin1Char('/') + m_name);
        m_address = url.toString();
    }
    ~PgScratchDatabase()
    {
        auto admin = Database::openPostgres(pgTestAddress());
        if (admin)
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    /// postgresql:// address of the scratch database.
    QString address() const { return m_address; }

private:
    QString m_name;
    QString m_address;
};
