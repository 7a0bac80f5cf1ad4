#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "PgTestServer.h"
#include "Readings.h"
#include "ReadingsGraph.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Box = ReadingRefusal::Box;

const QString badDate = QStringLiteral("data proposta non valida. La procedura è:\r\n"
                                       "1) [azzera] per resettare le caselle di testo\r\n"
                                       "2) corretta immissione dei dati richiesti\r\n"
                                       "3) [aggiungi] per salvare");

struct CheckCase {
    const char *date;
    const char *inr;
    const char *dosePre;
    const char *doseNew;
    std::optional<Box> refused; // none: accepted
    const char *message;
};

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(ReadingChecks, RefuseInTheOrderTheDoctorMeetsThem)
{
    const CheckCase cases[] = {
        // the INR, ends included
        {"05/03/2026", "0,4", "35", "35", Box::Inr, "Uhm, valore INR -> 0,4 non accettabile..."},
        {"05/03/2026", "0,5", "35", "35", std::nullopt, ""},
        {"05/03/2026", "10", "35", "35", std::nullopt, ""},
        {"05/03/2026", "10.5", "35", "35", Box::Inr, "Uhm, valore INR -> 10.5 non accettabile..."},
        {"05/03/2026", "10,01", "35", "35", Box::Inr, "Uhm, valore INR -> 10,01 non accettabile..."},
        {"05/03/2026", "", "35", "35", Box::Inr, "Uhm, valore INR ->  non accettabile..."},
        {"05/03/2026", "-3", "35", "35", Box::Inr, "Uhm, valore INR -> -3 non accettabile..."},
        // the doses, ends included; an empty dose is 0
        {"05/03/2026", "2,5", "0", "180", std::nullopt, ""},
        {"05/03/2026", "2,5", "", "", std::nullopt, ""},
        {"05/03/2026", "2,5", "180,5", "35", Box::DosePre, "dose proposta -> 180,5 non accettabile..."},
        {"05/03/2026", "2,5", "-1", "35", Box::DosePre, "dose proposta -> -1 non accettabile..."},
        {"05/03/2026", "2,5", "35", "181", Box::DoseNew, "dose proposta -> 181 non accettabile..."},
        {"05/03/2026", "2,5", "35", "3..5", Box::DoseNew, "dose proposta -> 3..5 non accettabile..."},
        // the order: date, INR, dose before, new dose
        {"31/02/2026", "20", "200", "200", Box::Date, nullptr},
        {"", "2,5", "35", "35", Box::Date, nullptr},
        {"05/03/2026", "20", "200", "200", Box::Inr, "Uhm, valore INR -> 20 non accettabile..."},
        {"05/03/2026", "2", "200", "200", Box::DosePre, "dose proposta -> 200 non accettabile..."},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " | " + c.inr + " | " + c.dosePre + " | " + c.doseNew);
        const auto result = Readings::check({text(c.date), text(c.inr), text(c.dosePre), text(c.doseNew)});
        if (!c.refused) {
            EXPECT_TRUE(std::holds_alternative<ReadingValues>(result));
            continue;
        }
        const auto *refusal = std::get_if<ReadingRefusal>(&result);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->box, *c.refused);
        EXPECT_EQ(refusal->message, c.message ? text(c.message) : badDate);
    }
}

TEST(ReadingChecks, AcceptedBoxesGiveTheValuesStored)
{
    const auto result = Readings::check(
        {QStringLiteral("5-3-26"), QStringLiteral("2,35"), QStringLiteral("27.5"), QStringLiteral("30")});
    const auto *values = std::get_if<ReadingValues>(&result);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->date, QDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(values->inr, 2.35);
    EXPECT_DOUBLE_EQ(values->dosePre, 27.5);
    EXPECT_DOUBLE_EQ(values->doseNew, 30);
}

TEST(ReadingChecks, DatesAreDayMonthYear)
{
    const struct {
        const char *typed;
        QDate date;
    } cases[] = {
        {"05/03/2026", QDate(2026, 3, 5)},
        {"5/3/2026", QDate(2026, 3, 5)},
        {"05-03-2026", QDate(2026, 3, 5)},
        {"5.3.2026", QDate(2026, 3, 5)},
        {" 5/3/26 ", QDate(2026, 3, 5)},
        {"1/1/29", QDate(2029, 1, 1)},
        {"1/1/30", QDate(1930, 1, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2025", QDate()},
        {"13/13/2026", QDate()},
        {"2026-03-05", QDate()},
        {"5/3", QDate()},
        {"5/3/226", QDate()},
        {"5/3/0226", QDate()},
        {"oggi", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Readings::parseDate(text(c.typed)).value_or(QDate()), c.date) << c.typed;
}

TEST(ReadingStatistics, OneReadingHasAMeanAndNoDeviation)
{
    const ReadingStatistics s = Readings::statistics({{1, {}, QDate(2026, 1, 5), 2.4, 35, 32.5}});
    EXPECT_EQ(s.count, 1);
    EXPECT_DOUBLE_EQ(s.meanInr, 2.4);
    EXPECT_DOUBLE_EQ(s.meanDose, 35);
    EXPECT_FALSE(s.sdInr);
    EXPECT_FALSE(s.sdDose);
}

TEST(ReadingStatistics, SeveralReadingsHaveTheSampleDeviation)
{
    // INR 2, 4, 4, 4, 5, 5, 7, 9: mean 5, population deviation 2, sample deviation sqrt(32/7).
    // The dose is the one taken before each reading.
    QList<Reading> readings;
    const double inr[] = {2, 4, 4, 4, 5, 5, 7, 9};
    const double dose[] = {20, 20, 30, 30, 30, 30, 40, 40};
    for (int i = 0; i < 8; ++i)
        readings.append({i + 1, {}, QDate(2026, 1, 1).addDays(7 * i), inr[i], dose[i], 99});
    const ReadingStatistics s = Readings::statistics(readings);
    EXPECT_DOUBLE_EQ(s.meanInr, 5);
    ASSERT_TRUE(s.sdInr);
    EXPECT_NEAR(*s.sdInr, std::sqrt(32.0 / 7.0), 1e-12);
    EXPECT_DOUBLE_EQ(s.meanDose, 30);
    ASSERT_TRUE(s.sdDose);
    EXPECT_NEAR(*s.sdDose, std::sqrt(400.0 / 7.0), 1e-12);
}

TEST(ReadingsCopy, EveryCellEndsWithATabAndEveryLineWithACarriageReturn)
{
    const QList<Reading> rows = {{3, {}, QDate(2026, 3, 2), 2.3f, 35, 32.5},
                                 {2, {}, QDate(2026, 2, 9), 1.8, 30, 35},
                                 {1, {}, QDate(2026, 1, 12), 2.5, 30, 30}};
    EXPECT_EQ(Readings::gridText(rows, QLatin1Char(',')),
              QStringLiteral("data\tINR\tprec.\tnuova\t\r"
                             "02-03-2026 00:00\t2,3\t35\t32,5\t\r"
                             "09-02-2026 00:00\t1,8\t30\t35\t\r"
                             "12-01-2026 00:00\t2,5\t30\t30\t\r"));
    EXPECT_EQ(Readings::gridText({}, QLatin1Char('.')), QStringLiteral("data\tINR\tprec.\tnuova\t\r"));
}

TEST(ReadingsGraph, SmallSeriesGeometry)
{
    // 2.0, 2.5 and 3.4 on a picture 9000 x 6000 for a range up to 3.0: the top is 34 tenths,
    // so a tenth is 6000 / 36 = 166.7 -> 167 high; the readings stand 9000 / 4 = 2250 apart.
    const ReadingsGraph g({2.0, 2.5, 3.4}, 2.0f, 3.0f, 9000, 6000);
    EXPECT_EQ(g.tenths(), (QList<int>{20, 25, 34}));
    EXPECT_EQ(g.top(), 34);
    EXPECT_EQ(g.unit(), 167);
    EXPECT_EQ(g.step(), 2250);
    EXPECT_DOUBLE_EQ(g.x(0), 2250);
    EXPECT_DOUBLE_EQ(g.x(2), 6750);
    EXPECT_DOUBLE_EQ(g.y(20), 6000 - 20 * 167 - 60);
    EXPECT_DOUBLE_EQ(g.y(25), 1765);
    EXPECT_DOUBLE_EQ(g.y(34), 262);
    EXPECT_DOUBLE_EQ(g.minLine(), 2600);
    EXPECT_DOUBLE_EQ(g.maxLine(), 930);
    const QList<double> rows = g.horizontalGrid();
    ASSERT_EQ(rows.size(), 39); // i = 0 ... top + 4
    EXPECT_DOUBLE_EQ(rows.first(), -83.5);
    EXPECT_DOUBLE_EQ(rows.last(), 38 * 167 - 83.5);
    EXPECT_EQ(g.verticalGrid(), (QList<double>{2250, 4500, 6750}));
    EXPECT_DOUBLE_EQ(g.verticalGridBottom(), 6000 - 83.5);

    // the pointer: the nearest reading, and the INR at its height
    EXPECT_EQ(g.nearestReading(2250), 0);
    EXPECT_EQ(g.nearestReading(3400), 1);
    EXPECT_EQ(g.nearestReading(7800), 2);
    EXPECT_FALSE(g.nearestReading(1000)); // left of the first
    EXPECT_FALSE(g.nearestReading(9000)); // right of the last
    EXPECT_DOUBLE_EQ(g.inrAt(g.y(25)), 2.5);
    EXPECT_NEAR(g.inrAt(2600), 2.0, 1e-12);
}

TEST(ReadingsGraph, TheRangeSetsTheTopWhenItIsHigher)
{
    // one reading of 1.84 in tenths is 18; the max of 3.5 makes the top 35
    const ReadingsGraph g({1.84}, 2.5f, 3.5f, 3000, 3700);
    EXPECT_EQ(g.tenths(), QList<int>{18});
    EXPECT_EQ(g.top(), 35);
    EXPECT_EQ(g.unit(), 100);
    EXPECT_EQ(g.step(), 1500);
    EXPECT_DOUBLE_EQ(g.y(18), 3700 - 1800 - 37);
    // a picture squeezed to nothing still has a unit and a step
    const ReadingsGraph tiny({2.0, 3.0}, 2.0f, 3.0f, 1, 1);
    EXPECT_EQ(tiny.unit(), 1);
    EXPECT_EQ(tiny.step(), 1);
}

// ---------------------------------------------------------------------------------------
// The archive: list, insert, update, delete, on either engine

namespace {

const QString patient = QStringLiteral("RSSMRA50H15F205Z");

void checkListAndEdits(ArchiveDb &archive)
{
    ASSERT_TRUE(addPatient(archive, {patient, QStringLiteral("ROSSI"), QStringLiteral("MARIO")}));
    ASSERT_TRUE(
        addPatient(archive, {QStringLiteral("OTHER"), QStringLiteral("BIANCHI"), QStringLiteral("ADA")}));
    // entered out of date order: the one of January came last
    ASSERT_TRUE(addReading(archive, patient, QDate(2025, 2, 3), 2.1, 30, 30));
    ASSERT_TRUE(addReading(archive, patient, QDate(2026, 3, 2), 3.4, 27.5, 30));
    ASSERT_TRUE(addReading(archive, patient, QDate(2026, 1, 12), 2.6, 30, 30));
    ASSERT_TRUE(addReading(archive, QStringLiteral("OTHER"), QDate(2026, 3, 1), 2.0, 10, 10));
    QSqlDatabase db = archive.db();
    ASSERT_TRUE(archive.database().exec(QStringLiteral("UPDATE rilievi SET referto = ? WHERE id = ?"),
                                        {QStringLiteral("{\\rtf1 referto}"), patient}));

    QString error;
    QList<Reading> list = Readings::forPatient(db, patient, std::nullopt, &error);
    ASSERT_EQ(list.size(), 3) << qPrintable(error);
    EXPECT_EQ(list[0].data, QDate(2026, 3, 2));
    EXPECT_EQ(list[1].data, QDate(2026, 1, 12));
    EXPECT_EQ(list[2].data, QDate(2025, 2, 3));
    EXPECT_DOUBLE_EQ(list[0].valore.value_or(-1), 3.4);
    EXPECT_DOUBLE_EQ(list[0].dosePre, 30);
    EXPECT_DOUBLE_EQ(list[0].doseNew, 27.5);

    // the last 365 days before 2 March 2026 begin on 2 March 2025
    list = Readings::forPatient(db, patient, QDate(2026, 3, 2).addDays(-365));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.last().data, QDate(2026, 1, 12));
    EXPECT_EQ(Readings::forPatient(db, patient, QDate(2026, 3, 2)).size(), 1); // the day itself counts

    // insert
    ASSERT_TRUE(Readings::insert(db, patient, {QDate(2026, 3, 16), 2.5, 27.5, 27.5}, &error))
        << qPrintable(error);
    list = Readings::forPatient(db, patient);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].data, QDate(2026, 3, 16));
    EXPECT_EQ(list[0].id, patient);
    EXPECT_EQ(Readings::storedReport(db, list[0].codice).value_or(QStringLiteral("?")), QString());

    // update: the four values change, the stored report stays
    const int january = list[2].codice;
    EXPECT_EQ(Readings::update(db, patient, january, {QDate(2026, 1, 13), 2.7, 32.5, 31.25}, &error), 1)
        << qPrintable(error);
    list = Readings::forPatient(db, patient);
    EXPECT_EQ(list[2].codice, january);
    EXPECT_EQ(list[2].data, QDate(2026, 1, 13));
    EXPECT_DOUBLE_EQ(list[2].valore.value_or(-1), 2.7);
    EXPECT_DOUBLE_EQ(list[2].dosePre, 32.5);
    EXPECT_DOUBLE_EQ(list[2].doseNew, 31.25);
    EXPECT_EQ(Readings::storedReport(db, january), QStringLiteral("{\\rtf1 referto}"));

    // another patient's reading is neither changed nor deleted through this patient
    const int other = Readings::forPatient(db, QStringLiteral("OTHER")).first().codice;
    EXPECT_EQ(Readings::update(db, patient, other, {QDate(2026, 1, 1), 5, 5, 5}), 0);
    EXPECT_EQ(Readings::remove(db, patient, other), 0);
    EXPECT_DOUBLE_EQ(Readings::forPatient(db, QStringLiteral("OTHER")).first().valore.value_or(-1), 2.0);

    // delete; a reading already gone is neither updated nor deleted
    EXPECT_EQ(Readings::remove(db, patient, january), 1);
    EXPECT_EQ(Readings::remove(db, patient, january), 0);
    EXPECT_EQ(Readings::update(db, patient, january, {QDate(2026, 1, 13), 2.7, 32.5, 31.25}), 0);
    EXPECT_FALSE(Readings::storedReport(db, january));
    EXPECT_EQ(Readings::forPatient(db, patient).size(), 3);
}

} // namespace

TEST(ReadingsArchive, ListAndEditsOnSqlite)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    checkListAndEdits(*archive);
}

TEST(ReadingsArchive, ListAndEditsOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    checkListAndEdits(*archive);
}
