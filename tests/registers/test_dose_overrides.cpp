#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "DoseOverrides.h"
#include "PgTestServer.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Range 2-3 for everybody. Readings in 2025 unless said.
void fillOverrides(ArchiveDb &a)
{
    auto patient = [&a](const char *id, const char *surname) {
        TestPatient p;
        p.id = QString::fromUtf8(id);
        p.cognome = QString::fromUtf8(surname);
        p.nome = QStringLiteral("ANNA");
        ASSERT_TRUE(addPatient(a, p));
    };
    auto reading = [&a](const char *id, const QDate &date, double inr, double correction = 0,
                        const char *week = "") {
        ASSERT_TRUE(addReading(a, QString::fromUtf8(id), date, inr, 30));
        ASSERT_TRUE(
            a.database().exec(QStringLiteral("UPDATE rilievi SET res_num_1 = ?, res_txt_1 = ? WHERE codice = "
                                             "(SELECT MAX(codice) FROM rilievi)"),
                              {correction, *week ? QVariant(QString::fromUtf8(week)) : QVariant()}));
    };
    patient("A", "ALFA");
    patient("B", "BETA");
    // ALFA: a correction of +10 followed by an INR in range; a week by hand followed by one
    // out of range; a correction of -5 on the last day of the period, followed in 2026.
    reading("A", QDate(2024, 12, 1), 1.8, 20); // before the period: not counted
    reading("A", QDate(2025, 1, 10), 1.7, 10);
    reading("A", QDate(2025, 2, 10), 2.5, 0, "A|B|A|B|A|B|A");
    reading("A", QDate(2025, 3, 10), 3.4);
    reading("A", QDate(2025, 12, 31), 3.2, -5);
    reading("A", QDate(2026, 1, 20), 2.9);
    // BETA: proposals accepted, the next INR once in range and once not; a last change with
    // no control after it.
    reading("B", QDate(2025, 4, 1), 2.2);
    reading("B", QDate(2025, 5, 1), 2.4);
    reading("B", QDate(2025, 6, 1), 1.5);
    reading("B", QDate(2025, 7, 1), 1.9, 7.5);
}

void expectOverrides(ArchiveDb &archive)
{
    QString error;
    const auto s = DoseOverrides::compute(archive.database(), QDate(2025, 1, 1), QDate(2025, 12, 31), &error);
    ASSERT_TRUE(s) << qPrintable(error);
    EXPECT_EQ(s->readings, 8);
    EXPECT_EQ(s->overrides, 4);
    EXPECT_EQ(s->corrections, 3);
    EXPECT_EQ(s->manualWeeks, 1);
    EXPECT_NEAR(s->meanAdjustment, 12.5 / 3, 1e-9);
    EXPECT_NEAR(s->meanAbsoluteAdjustment, 22.5 / 3, 1e-9);
    EXPECT_EQ(s->followedOverrides, 3);
    EXPECT_EQ(s->inRangeAfterOverride, 2);
    // Accepted: ALFA 10 Mar (then 3.2, out); BETA 1 Apr (2.4, in), 1 May (1.5, out), 1 Jun
    // (1.9, out, the reading the doctor then changed).
    EXPECT_EQ(s->followedAccepted, 4);
    EXPECT_EQ(s->inRangeAfterAccepted, 1);
    ASSERT_EQ(s->patients.size(), 2);
    EXPECT_EQ(DoseOverrides::cells(s->patients.at(0), QLatin1Char(',')),
              QStringList({QStringLiteral("ALFA ANNA"), QStringLiteral("4"), QStringLiteral("3"),
                           QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2,5"),
                           QStringLiteral("2 di 3")}));
    EXPECT_EQ(DoseOverrides::cells(s->patients.at(1), QLatin1Char(',')),
              QStringList({QStringLiteral("BETA ANNA"), QStringLiteral("4"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("7,5"), QString()}));
    const QStringList lines = DoseOverrides::summaryLines(*s, QLatin1Char(','));
    EXPECT_EQ(lines.at(1), QStringLiteral("dose proposta modificata: 4 (50,0 %)"));
    EXPECT_EQ(lines.at(4),
              QStringLiteral("INR successivo nel range dopo una modifica: 66,7 % (su 3 con un controllo "
                             "successivo)"));
}

} // namespace

TEST(DoseOverrides, CountsTheChangesAndTheNextInr)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    fillOverrides(*archive);
    expectOverrides(*archive);
}

TEST(DoseOverrides, CountsTheChangesAndTheNextInrOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    fillOverrides(*archive);
    expectOverrides(*archive);
}
