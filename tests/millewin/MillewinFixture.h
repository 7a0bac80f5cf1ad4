#pragma once

#include "Database.h"
#include "MillewinDemo.h"
#include "PgTestServer.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

/// The ODBC data source of the stand-in Millewin database that the test command makes
/// ($VELK_TEST_MILLEWIN_DSN, with ODBCINI and ODBCSYSINI pointing at its files).
inline QString millewinDsn()
{
    return qEnvironmentVariable("VELK_TEST_MILLEWIN_DSN");
}

/// The link is tested against the real thing: without the stand-in the test fails.
#define VELK_REQUIRE_MILLEWIN()                                                                              \
    do {                                                                                                     \
        if (millewinDsn().isEmpty() || pgTestAddress().isEmpty())                                            \
            FAIL() << "no stand-in Millewin data source (VELK_TEST_MILLEWIN_DSN, VELK_TEST_PG): "            \
                      "run the tests with scripts/test.sh";                                                  \
    } while (0)

/// A stand-in Millewin database of one test's own (the schema, and the demonstration
/// practice when asked), reached through the test run's ODBC data source.
struct MillewinScratch {
    PgScratch pg;
    std::unique_ptr<Database> db;
    QString error;

    explicit MillewinScratch(int demoPatients = 0)
    {
        if (pg.address().isEmpty()) {
            error = pg.error();
            return;
        }
        db = Database::openPostgres(pg.address(), &error);
        if (!db || !MillewinDemo::createSchema(*db, &error)) {
            db.reset();
            return;
        }
        if (demoPatients > 0) {
            MillewinDemo::Options o;
            o.patients = demoPatients;
            o.seed = 7;
            if (!MillewinDemo::fill(*db, o, &error))
                db.reset();
        }
    }

    bool ready() const { return db != nullptr; }

    /// The ODBC string of this database: the data source with its database replaced.
    QString odbcString(const QString &password = QStringLiteral("segreta")) const
    {
        return QStringLiteral("DSN=") + millewinDsn() + QStringLiteral(";Database=") +
               QUrl(pg.address()).path().mid(1) + QStringLiteral(";UID=postgres;PWD=") + password +
               QLatin1Char(';');
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        QString e;
        ASSERT_TRUE(db->exec(sql, values, &e)) << e.toStdString();
    }
};
