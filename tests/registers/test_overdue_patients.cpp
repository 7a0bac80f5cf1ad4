#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "OverduePatients.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 2);

// Control dates are 28 days after each reading.
void fillRecalls(ArchiveDb &a)
{
    auto patient = [&a](const char *id, const char *surname, bool active = true) {
        TestPatient p;
        p.id = QString::fromUtf8(id);
        p.cognome = QString::fromUtf8(surname);
        p.nome = QStringLiteral("ANNA");
        p.active = active;
        p.telefono = QStringLiteral("0432 1");
        ASSERT_TRUE(addPatient(a, p));
    };
    patient("LATE", "TARDI");  // control due 2026-01-29: 32 days overdue
    patient("TODAY", "OGGI");  // due today
    patient("SOON", "PRESTO"); // due in 5 days
    patient("LATER", "DOPO");  // due in 20 days
    patient("OFF", "SOSPESO", false);
    patient("NONE", "NESSUNO");  // no readings
    patient("EDIT", "CORRETTO"); // an old reading entered last: the latest by date counts
    ASSERT_TRUE(addReading(a, QStringLiteral("LATE"), QDate(2025, 12, 1), 2.1, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("LATE"), QDate(2026, 1, 1), 2.4, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("TODAY"), kToday.addDays(-28), 3.4, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("SOON"), kToday.addDays(-23), 2.6, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("LATER"), kToday.addDays(-8), 2.6, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("OFF"), QDate(2025, 1, 1), 2.6, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("EDIT"), kToday.addDays(-10), 2.2, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("EDIT"), QDate(2025, 6, 1), 1.9, 30));
}

void expectRecalls(ArchiveDb &archive)
{
    const struct {
        int within;
        QStringList ids;
    } cases[] = {{0, {QStringLiteral("LATE"), QStringLiteral("TODAY")}},
                 {5, {QStringLiteral("LATE"), QStringLiteral("TODAY"), QStringLiteral("SOON")}},
                 {20,
                  {QStringLiteral("LATE"), QStringLiteral("TODAY"), QStringLiteral("SOON"),
                   QStringLiteral("EDIT"), QStringLiteral("LATER")}}};
    for (const auto &c : cases) {
        QString error;
        const auto list = OverduePatients::list(archive.database(), kToday, c.within, &error);
        ASSERT_TRUE(list) << qPrintable(error);
        QStringList ids;
        for (const OverduePatient &p : *list)
            ids << p.id;
        EXPECT_EQ(ids, c.ids) << c.within;
    }
    const auto list = OverduePatients::list(archive.database(), kToday, 0);
    ASSERT_TRUE(list && !list->isEmpty());
    EXPECT_EQ(OverduePatients::cells(list->first(), QLatin1Char(',')),
              QStringList({QStringLiteral("32"), QStringLiteral("TARDI ANNA"), QStringLiteral("29/01/2026"),
                           QStringLiteral("01/01/2026"), QStringLiteral("2,4"), QStringLiteral("warfarin"),
                           QStringLiteral("0432 1")}));
}

} // namespace

TEST(OverduePatients, MostOverdueFirstWithinTheDaysChosen)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    fillRecalls(*archive);
    expectRecalls(*archive);
}

TEST(OverduePatients, MostOverdueFirstOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    fillRecalls(*archive);
    expectRecalls(*archive);
}
