#include "ArchiveDb.h"
#include "Coverage.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QDate day0(2024, 3, 1);

QDate day(int n)
{
    return day0.addDays(n);
}

// One interval: the later reading (INR a) `length` days after the earlier one (INR b).
struct Interval {
    const char *what;
    float min;
    float max;
    float a;
    float b;
    int length;
    double atOrAboveMin;
    double aboveMax;
};

TEST(Coverage, CountsOneIntervalInDailySteps)
{
    const Interval cases[] = {
        {"both at or above min: the whole interval", 2.0f, 3.0f, 2.5f, 2.2f, 10, 10, 0},
        {"both exactly at min: the whole interval", 2.0f, 3.0f, 2.0f, 2.0f, 7, 7, 0},
        {"both below min: nothing", 2.0f, 3.0f, 1.5f, 1.9f, 10, 0, 0},
        {"rising 1.5 to 2.5 over 10 days: five steps below 2.0", 2.0f, 3.0f, 2.5f, 1.5f, 10, 5, 0},
        {"falling 2.5 to 1.5: the same five steps", 2.0f, 3.0f, 1.5f, 2.5f, 10, 5, 0},
        {"rising 2.5 to 3.5, max 3.0: six steps end above 3.0", 2.0f, 3.0f, 3.5f, 2.5f, 10, 10, 6},
        {"the step past the higher reading counts too", 2.0f, 3.0f, 4.5f, 2.5f, 4, 4, 4},
        {"falling 4.0 to 2.0, max 3.0", 2.0f, 3.0f, 2.0f, 4.0f, 4, 4, 3},
        {"reaching max only at the later reading still counts one step", 2.0f, 3.0f, 3.0f, 2.0f, 5, 5, 1},
        {"both above max: the whole interval", 2.0f, 3.0f, 3.2f, 3.6f, 6, 6, 6},
        {"same day: nothing", 2.0f, 3.0f, 2.5f, 1.0f, 0, 0, 0},
        {"out of date order: nothing", 2.0f, 3.0f, 2.5f, 2.5f, -10, 0, 0},
        {"out of date order and crossing the bounds: nothing, and it ends", 2.0f, 3.0f, 1.5f, 3.5f, -10, 0,
         0},
        // The stepping may take one step more than the interval has days: never fewer
        // than none, nor more than all.
        {"1.1 up to exactly 2.0 in 21 days: no day at or above, never -1", 2.0f, 3.0f, 2.0f, 1.1f, 21, 0, 0},
        {"2.4 up to 3.1 in 7 days, max 2.5: at most the 7 days above", 2.0f, 2.5f, 3.1f, 2.4f, 7, 7, 7},
    };
    for (const Interval &c : cases) {
        EXPECT_EQ(daysAtOrAboveMin(c.min, c.a, c.b, day(c.length), day(0)), c.atOrAboveMin) << c.what;
        EXPECT_EQ(daysAboveMax(c.min, c.max, c.a, c.b, day(c.length), day(0)), c.aboveMax) << c.what;
    }
}

TEST(Coverage, AStayOfReadingsNeverGivesANegativeShare)
{
    // Min 2.0, 1.1 then 2.0 over 21 days: the coverage is 0, not -3.57 %.
    const auto c = check_copertura({{day(21), 2.0f}, {day(0), 1.1f}}, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->daysAtOrAboveMin, 0);
    EXPECT_GE(c->coverage, 0.0f);
    const auto high = check_copertura({{day(7), 3.1f}, {day(0), 2.4f}}, 2.0f, 2.5f);
    ASSERT_TRUE(high);
    EXPECT_LE(high->daysAboveMax, 7);
    EXPECT_LE(high->overRange, 100.0f);
}

TEST(Coverage, BoundsAndReadingsAreSinglePrecision)
{
    // 2.0 to 2.4 over 2 days with min 2.2: in single precision the first step lands on
    // 2.2 exactly (one day counts); in double precision it would stop just short of it.
    EXPECT_EQ(daysAtOrAboveMin(2.2f, 2.4f, 2.0f, day(2), day(0)), 1);
}

TEST(Coverage, TwoReadingsTenDaysApartAtOrAboveMinCoverEverything)
{
    const auto c = check_copertura({{day(10), 2.4f}, {day(0), 2.1f}}, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalDays, 10);
    EXPECT_EQ(c->daysAtOrAboveMin, 10);
    EXPECT_FLOAT_EQ(c->coverage, 100);
    EXPECT_EQ(c->daysAboveMax, 0);
    EXPECT_FLOAT_EQ(c->overRange, 0);
}

TEST(Coverage, SumsTheIntervalsOverTheWholeSpan)
{
    // Latest entered first: 2.5 on day 20, 3.5 on day 10, 2.5 on day 0, range 2.0-3.0.
    const auto c = check_copertura({{day(20), 2.5f}, {day(10), 3.5f}, {day(0), 2.5f}}, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalDays, 20);
    EXPECT_EQ(c->daysAtOrAboveMin, 20);
    EXPECT_FLOAT_EQ(c->coverage, 100);
    EXPECT_EQ(c->daysAboveMax, 12); // six steps each way
    EXPECT_FLOAT_EQ(c->overRange, 60);
}

TEST(Coverage, NothingWithoutTwoDistinctDays)
{
    EXPECT_FALSE(check_copertura({}, 2.0f, 3.0f));
    EXPECT_FALSE(check_copertura({{day(0), 2.5f}}, 2.0f, 3.0f));
    EXPECT_FALSE(check_copertura({{day(0), 2.5f}, {day(0), 1.5f}}, 2.0f, 3.0f));
}

TEST(Coverage, ReadingsOutOfDateOrderNeitherHangNorCountBackwards)
{
    // Entered on days 0, 10, then 5 (the last one backdated). From day 10 back to day 5
    // the entry order runs against the dates, crossing min: that interval contributes
    // nothing (and ends). From day 0 (2.5) to day 10 (1.0) the value falls by 0.15 a day
    // and is at or above 2.0 for 3 of the 10 days.
    const auto c = check_copertura({{day(5), 2.5f}, {day(10), 1.0f}, {day(0), 2.5f}}, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalDays, 5);
    EXPECT_EQ(c->daysAtOrAboveMin, 3);
    EXPECT_EQ(c->daysAboveMax, 0);

    // The latest entered dated before the earliest entered: a negative total, no coverage.
    EXPECT_FALSE(check_copertura({{day(0), 2.5f}, {day(10), 2.5f}}, 2.0f, 3.0f));
}

TEST(TimeInRange, SharesOfInterpolatedDays)
{
    struct Case {
        const char *what;
        QList<CoverageReading> readings;
        qint64 days;
        qint64 inRange;
    };
    const Case cases[] = {
        {"2.0 to 5.0 over 10 days: days 0-3 (2.0 2.3 2.6 2.9) in range",
         {{day(10), 5.0f}, {day(0), 2.0f}},
         10,
         4},
        {"1.5 to 2.5 over 10 days: days 5-9 in range", {{day(10), 2.5f}, {day(0), 1.5f}}, 10, 5},
        {"both bounds are inside the range", {{day(4), 3.0f}, {day(0), 2.0f}}, 4, 4},
        {"always below", {{day(8), 1.2f}, {day(0), 1.9f}}, 8, 0},
        {"taken by date, whatever the order of entry", {{day(0), 2.0f}, {day(10), 5.0f}}, 10, 4},
        // Entered 2.0 then 1.0 on day 0: the later entry starts the climb (1.0 1.4 1.8 2.2 2.6 3.0 3.4 ...).
        {"two readings on one day add no day", {{day(10), 5.0f}, {day(0), 1.0f}, {day(0), 2.0f}}, 10, 3},
        {"a single reading has no days", {{day(0), 2.5f}}, 0, 0},
    };
    for (const Case &c : cases) {
        const TimeInRange t = timeInRange(c.readings, 2.0f, 3.0f);
        EXPECT_EQ(t.days, c.days) << c.what;
        EXPECT_EQ(t.daysInRange, c.inRange) << c.what;
        EXPECT_DOUBLE_EQ(t.percent, c.days ? 100.0 * double(c.inRange) / double(c.days) : 0) << c.what;
    }
}

TEST(TimeInRange, StandsBesideTheCoverage)
{
    // Always at or above min, but above max half of the time: the coverage says 100,
    // the time in range says otherwise.
    const auto c = check_copertura({{day(10), 4.0f}, {day(0), 2.0f}}, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->coverage, 100);
    EXPECT_EQ(c->timeInRange.days, 10);
    EXPECT_EQ(c->timeInRange.daysInRange, 6); // 2.0 2.2 2.4 2.6 2.8 3.0
}

class CoverageArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_archive = ArchiveDb::create(QStringLiteral(":memory:"), &error);
        ASSERT_TRUE(m_archive) << error.toStdString();
    }
    void addReading(const QString &id, const QDate &date, double inr)
    {
        QSqlQuery q(m_archive->db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO rilievi (id, data, valore) VALUES (?, ?, ?)")));
        q.addBindValue(id);
        q.addBindValue(date.toString(Qt::ISODate));
        q.addBindValue(inr);
        ASSERT_TRUE(q.exec());
    }
    std::unique_ptr<ArchiveDb> m_archive;
};

TEST_F(CoverageArchive, ReadsThePatientsReadingsLatestEnteredFirst)
{
    addReading(QStringLiteral("P1"), day(0), 1.5);
    addReading(QStringLiteral("P2"), day(3), 9.0);
    addReading(QStringLiteral("P1"), day(10), 2.5);

    const QList<CoverageReading> readings = readCoverageReadings(m_archive->database(), QStringLiteral("P1"));
    ASSERT_EQ(readings.size(), 2);
    EXPECT_EQ(readings.at(0).date, day(10));
    EXPECT_FLOAT_EQ(readings.at(0).inr, 2.5f);
    EXPECT_EQ(readings.at(1).date, day(0));

    const auto c = nuova_copertura(m_archive->database(), QStringLiteral("P1"), 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalDays, 10);
    EXPECT_EQ(c->daysAtOrAboveMin, 5);
    EXPECT_FLOAT_EQ(c->coverage, 50);
}

TEST_F(CoverageArchive, FirstReadingGivesNoCoverage)
{
    // An id with a quote in it is bound, not pasted into the statement.
    const QString id = QStringLiteral("O'Brien");
    EXPECT_FALSE(nuova_copertura(m_archive->database(), id, 2.0f, 3.0f));
    addReading(id, day(0), 2.5);
    EXPECT_FALSE(nuova_copertura(m_archive->database(), id, 2.0f, 3.0f));
    addReading(id, day(7), 2.5);
    const auto c = nuova_copertura(m_archive->database(), id, 2.0f, 3.0f);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->totalDays, 7);
}

} // namespace
