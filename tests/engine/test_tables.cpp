// Every row of every factory distribution table.

#include "DistributionTables.h"
#include "EngineFailure.h"
#include "EngineFixture.h"
#include "ServiceDb.h"
#include "TabletCode.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Family {
    const char *table;
    const char *shape;   // S, L, VL, H, VH
    double unitMg;       // mg of one unit of a day's code
    double top;          // highest weekly dose
    double step;         // weekly dose step
    QSet<QString> codes; // the codes the family may use
};

QSet<QString> warfarinQuarters()
{
    return {"n", "q", "m", "r", "u", "uq", "um", "ur", "d", "dq", "dm", "dr", "t", "tq", "tm", "tr", "o"};
}

QSet<QString> warfarinHalves()
{
    return {"n", "m", "u", "um", "d", "dm", "t", "tm", "o"};
}

QSet<QString> wholeMg()
{
    QSet<QString> s;
    for (int i = 0; i <= 16; ++i)
        s << QString::number(i);
    return s;
}

// Units (quarters of a warfarin tablet, mg of acenocoumarol, halves of 1 mg) of a code.
int unitsOf(const Family &f, const QString &code)
{
    if (QLatin1String(f.table) == QLatin1String("ace_low_dose"))
        return code == QLatin1String("u") ? 2 : (code == QLatin1String("m") ? 1 : 0);
    return TabletCode::units(code);
}

QList<Family> families()
{
    return {
        {"tb_w5_stand", "S", 1.25, 140, 1.25, warfarinQuarters()},
        {"tb_w5_low", "L", 1.25, 140, 1.25, warfarinQuarters()},
        {"tb_w5_high", "H", 1.25, 140, 1.25, warfarinQuarters()},
        {"tb_w5_vlow", "VL", 1.25, 140, 1.25, warfarinQuarters()},
        {"tb_w5_vhigh", "VH", 1.25, 140, 1.25, warfarinQuarters()},
        {"sq_std", "S", 1.25, 140, 2.5, warfarinHalves()},
        {"sq_decr", "L", 1.25, 140, 2.5, warfarinHalves()},
        {"sq_incr", "H", 1.25, 140, 2.5, warfarinHalves()},
        {"sq_decrv", "VL", 1.25, 140, 2.5, warfarinHalves()},
        {"sq_incrv", "VH", 1.25, 140, 2.5, warfarinHalves()},
        {"tavola_ace_standard", "S", 1, 112, 1, wholeMg()},
        {"tavola_ace_low", "L", 1, 112, 1, wholeMg()},
        {"tavola_ace_high", "H", 1, 112, 1, wholeMg()},
        {"tavola_ace_vlow", "VL", 1, 112, 1, wholeMg()},
        {"tavola_ace_vhigh", "VH", 1, 112, 1, wholeMg()},
        {"ace_low_dose", "S", 0.5, 7, 0.5, {"0", "m", "u"}},
    };
}

QList<int> week(const Family &f, const DistributionRow &row, int w)
{
    QList<int> units;
    for (int d = 0; d < 7; ++d)
        units << unitsOf(f, row.days[w * 7 + d]);
    return units;
}

int spread(const QList<int> &w)
{
    return *std::max_element(w.begin(), w.end()) - *std::min_element(w.begin(), w.end());
}

// The smallest change of one day's dose in the table, in units: a quarter or half a
// warfarin tablet, 1 mg or half a 1 mg tablet of acenocoumarol (the weekly dose step).
int stepUnits(const Family &f)
{
    return int(std::lround(f.step / f.unitMg));
}

// No day of `first` lies more than `step` units below the smallest or above the largest
// day of `even`.
bool withinOneStep(const QList<int> &first, const QList<int> &even, int step)
{
    const int lo = *std::min_element(even.begin(), even.end());
    const int hi = *std::max_element(even.begin(), even.end());
    return std::all_of(first.begin(), first.end(), [&](int u) { return u >= lo - step && u <= hi + step; });
}

class DistributionTablesTest : public EngineTest {};

TEST_F(DistributionTablesTest, EveryRowHoldsItsWeeklyDose)
{
    for (const Family &f : families()) {
        const QString name = QString::fromLatin1(f.table);
        const QList<DistributionRow> rows = tables.rows(name);
        ASSERT_FALSE(rows.isEmpty()) << f.table;

        // every dose the rounding can produce, up to the ceiling, and nothing else
        QList<double> doses;
        for (const DistributionRow &r : rows)
            doses << r.dose;
        QList<double> wanted{0};
        for (double d = f.step; d <= f.top + 1e-9; d += f.step)
            wanted << d;
        EXPECT_EQ(doses, wanted) << f.table;

        for (const DistributionRow &row : rows) {
            ASSERT_EQ(row.days.size(), 63) << f.table << " " << row.dose;
            for (const QString &code : row.days)
                ASSERT_TRUE(f.codes.contains(code))
                    << f.table << " " << row.dose << " " << code.toStdString();
            for (int w = 0; w < 9; ++w) {
                double mg = 0;
                for (int u : week(f, row, w))
                    mg += u * f.unitMg;
                ASSERT_DOUBLE_EQ(mg, row.dose) << f.table << " dose " << row.dose << " week " << w + 1;
            }
        }
    }
}

TEST_F(DistributionTablesTest, ShapesOfTheWeeks)
{
    for (const Family &f : families()) {
        const QString shape = QString::fromLatin1(f.shape);
        const int halfTablet = QLatin1String(f.table) == QLatin1String("ace_low_dose") ? 1 : 2;
        const QString standard =
            QString::fromLatin1(f.table).startsWith(QLatin1String("sq_"))     ? QStringLiteral("sq_std")
            : QString::fromLatin1(f.table).startsWith(QLatin1String("tb_w5")) ? QStringLiteral("tb_w5_stand")
                                                                              : QString::fromLatin1(f.table);
        for (const DistributionRow &row : tables.rows(QString::fromLatin1(f.table))) {
            const QList<int> first = week(f, row, 0);
            const std::string where = std::string(f.table) + " " + std::to_string(row.dose);
            // from the second week on, the even week, the same every week
            for (int w = 1; w < 9; ++w)
                ASSERT_EQ(week(f, row, w), week(f, row, 1)) << where;
            const QList<int> even = week(f, row, 1);
            ASSERT_LE(spread(even), halfTablet) << where << ": even weeks differ by at most half a tablet";
            ASSERT_LE(QSet<int>(even.begin(), even.end()).size(), 2) << where;
            const int emptyFirst = int(std::count(first.begin(), first.end(), 0));
            const int emptyEven = int(std::count(even.begin(), even.end(), 0));
            if (shape == QLatin1String("S")) {
                ASSERT_EQ(first, even) << where;
            } else {
                const bool largerFirst = shape.endsWith(QLatin1Char('L'));
                // no day swings further than one step past the patient's usual days
                ASSERT_TRUE(withinOneStep(first, even, stepUnits(f)))
                    << where << ": week 1 more than one step outside the even week";
                // Where no day is empty the week is ordered toward the change and
                // front-loaded: each run of first days holds at least (L) or at most (H)
                // what the same days of the even week, sorted alike, hold. Empty days
                // take their place among the doses instead (see the next test).
                if (emptyFirst == 0 && emptyEven == 0) {
                    if (largerFirst)
                        ASSERT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << where << ": larger days first";
                    else
                        ASSERT_TRUE(std::is_sorted(first.begin(), first.end())) << where << ": smaller days first";
                    QList<int> sortedEven = even;
                    std::sort(sortedEven.begin(), sortedEven.end());
                    if (largerFirst)
                        std::reverse(sortedEven.begin(), sortedEven.end());
                    int ahead = 0;
                    for (int d = 0; d < 7; ++d) {
                        ahead += first[d] - sortedEven[d];
                        ASSERT_TRUE(largerFirst ? ahead >= 0 : ahead <= 0) << where << ": day " << d + 1;
                    }
                }
            }
            ASSERT_EQ(tables.firstAtLeast(standard, row.dose)->days.mid(7, 7), row.days.mid(7, 7)) << where;
        }
    }
}

// The longest run of days without a dose; `cyclic` reads the days as a repeating week.
int longestEmptyRun(const QList<int> &days, bool cyclic)
{
    const QList<int> seq = cyclic ? days + days : days;
    if (cyclic && std::all_of(days.begin(), days.end(), [](int u) { return u == 0; }))
        return int(days.size());
    int best = 0;
    int run = 0;
    for (int u : seq) {
        run = u == 0 ? run + 1 : 0;
        best = std::max(best, run);
    }
    return std::min(best, int(days.size()));
}

// What a repeating week with `empty` empty days needs at most: ceil(z / (7 - z)).
int runAllowed(int empty)
{
    return empty >= 7 ? 7 : 6 / (7 - empty); // the ceiling of z / (7 - z) for z < 7
}

// Skipped days come from the INR (the suspension days in front of the table), never from
// a run of empty days the weekly dose does not call for.
TEST_F(DistributionTablesTest, EmptyDaysRunNoLongerThanTheDoseNeeds)
{
    for (const Family &f : families()) {
        const QString shape = QString::fromLatin1(f.shape);
        const bool high = shape.endsWith(QLatin1Char('H')) || QLatin1String(f.table) == QLatin1String("ace_low_dose");
        const bool low = shape.endsWith(QLatin1Char('L'));
        for (const DistributionRow &row : tables.rows(QString::fromLatin1(f.table))) {
            if (row.dose == 0)
                continue;
            const std::string where = std::string(f.table) + " " + std::to_string(row.dose);
            const QList<int> first = week(f, row, 0);
            const QList<int> even = week(f, row, 1);
            const int z = int(std::count(even.begin(), even.end(), 0));
            const int allowed = runAllowed(z);
            // 1: the repeating week spreads its empty days
            ASSERT_LE(longestEmptyRun(even, true), allowed) << where;
            // 2: week 1 empties at most one day more, and days 1-14 run no longer
            const int z1 = int(std::count(first.begin(), first.end(), 0));
            ASSERT_LE(z1, z + 1) << where;
            ASSERT_LE(longestEmptyRun(first + even, false), std::max(1, allowed)) << where;
            // 3: after the INR's suspension days the table goes on with a dose (the
            // low-dose acenocoumarol table follows suspension days too)
            if (high) {
                ASSERT_NE(first[0], 0) << where;
            }
            // 4: a low INR never adds a skipped day
            if (low) {
                ASSERT_LE(z1, z) << where;
            }
        }
    }
    // the bound itself
    const int expected[] = {0, 1, 1, 1, 2, 3, 6, 7};
    for (int z = 0; z <= 7; ++z)
        EXPECT_EQ(runAllowed(z), expected[z]) << z;
}

// How far week 1 lies from the even week: units moved between days.
int moved(const QList<int> &first, QList<int> even, bool largerFirst)
{
    std::sort(even.begin(), even.end());
    if (largerFirst)
        std::reverse(even.begin(), even.end());
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += std::abs(first[i] - even[i]);
    return sum / 2;
}

TEST_F(DistributionTablesTest, VeryTablesShapeAtLeastAsStrongly)
{
    const QList<QPair<QString, QString>> pairs = {{"tb_w5_low", "tb_w5_vlow"},
                                                  {"tb_w5_high", "tb_w5_vhigh"},
                                                  {"sq_decr", "sq_decrv"},
                                                  {"sq_incr", "sq_incrv"},
                                                  {"tavola_ace_low", "tavola_ace_vlow"},
                                                  {"tavola_ace_high", "tavola_ace_vhigh"}};
    const Family anyWarfarin{"tb_w5_low", "L", 1.25, 140, 1.25, {}};
    const Family anyAce{"tavola_ace_low", "L", 1, 112, 1, {}};
    int stronger = 0;
    int total = 0;
    for (const auto &[plain, very] : pairs) {
        const Family &f = plain.startsWith(QLatin1String("tavola")) ? anyAce : anyWarfarin;
        const bool largerFirst =
            plain.endsWith(QLatin1String("low")) || plain.endsWith(QLatin1String("decr"));
        const QList<DistributionRow> a = tables.rows(plain);
        const QList<DistributionRow> b = tables.rows(very);
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            const int ma = moved(week(f, a[i], 0), week(f, a[i], 1), largerFirst);
            const int mb = moved(week(f, b[i], 0), week(f, b[i], 1), largerFirst);
            ASSERT_GE(mb, ma) << very.toStdString() << " " << b[i].dose;
            stronger += mb > ma;
            ++total;
        }
    }
    EXPECT_GT(stronger, total / 2) << "the very tables must move more for most doses";
}

TEST_F(DistributionTablesTest, ClassicWeeks)
{
    struct Case {
        const char *table;
        double dose;
        const char *firstWeek;
    };
    const Case cases[] = {
        {"tb_w5_stand", 35, "u u u u u u u"},
        {"tb_w5_stand", 31.25, "r u r u r u u"}, // one tablet and three quarters, alternating
        {"tb_w5_stand", 32.5, "m u u u u u u"},  // a half instead of two three-quarters
        {"tb_w5_stand", 12.5, "m n m m m n m"},  // half a tablet five days a week, the week opening with one
        {"tb_w5_vlow", 35, "uq uq u u u r r"},   // a quarter more on two days, a quarter less on two
        {"tb_w5_vhigh", 35, "r r u u u uq uq"},
        {"sq_incrv", 35, "m m u u u um um"},   // without quarters the step is half a tablet
        {"tb_w5_high", 12.5, "q n m n m m r"}, // the empty days stay apart, day 1 takes a dose
        {"tavola_ace_standard", 20, "4 2 4 2 4 2 2"},
        {"ace_low_dose", 4, "u m m m m m m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            tables.firstAtLeast(QString::fromLatin1(c.table), c.dose)->days.mid(0, 7).join(QLatin1Char(' ')),
            QString::fromLatin1(c.firstWeek))
            << c.table << " " << c.dose;
}

// Shaped first weeks that swung by two steps or more before the tables were made
// gentler, and what they hold now.
TEST_F(DistributionTablesTest, ShapedWeeksSwingByOneStepAtMost)
{
    struct Case {
        const char *table;
        double dose;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"tavola_ace_high", 21, "1 3 3 3 3 3 5", "2 3 3 3 3 3 4"},
        {"tavola_ace_vhigh", 21, "1 1 3 3 3 5 5", "2 2 3 3 3 4 4"},
        {"tavola_ace_low", 28, "6 4 4 4 4 4 2", "5 4 4 4 4 4 3"},
        {"tb_w5_vhigh", 63.75, "uq uq ur ur ur dm dm", "um um ur ur ur dq dq"},
    };
    const QList<Family> all = families();
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.table);
        const Family f = *std::find_if(all.begin(), all.end(),
                                       [&](const Family &x) { return name == QLatin1String(x.table); });
        const DistributionRow row = tables.firstAtLeast(name, c.dose).value();
        ASSERT_EQ(row.dose, c.dose) << c.table;
        EXPECT_EQ(row.days.mid(0, 7).join(QLatin1Char(' ')), QString::fromLatin1(c.after))
            << c.table << " " << c.dose;

        const QList<int> even = week(f, row, 1);
        DistributionRow old = row;
        old.days = QString::fromLatin1(c.before).split(QLatin1Char(' '));
        EXPECT_FALSE(withinOneStep(week(f, old, 0), even, stepUnits(f))) << c.table << " before";
        EXPECT_TRUE(withinOneStep(week(f, row, 0), even, stepUnits(f))) << c.table << " after";
    }
}

TEST_F(DistributionTablesTest, ServiceDatabaseHoldsTheSameRows)
{
    QString error;
    auto service = ServiceDb::create(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(service) << error.toStdString();
    SqlDistributionTables sql(service->db());
    for (const QString &name : DistributionTableSource::tableNames()) {
        const QList<DistributionRow> rows = tables.rows(name);
        ASSERT_FALSE(rows.isEmpty()) << name.toStdString();
        for (const DistributionRow &row : rows) {
            const std::optional<DistributionRow> viaSql = sql.firstAtLeast(name, row.dose);
            ASSERT_TRUE(viaSql) << name.toStdString();
            ASSERT_EQ(viaSql->dose, row.dose);
            ASSERT_EQ(viaSql->days, row.days) << name.toStdString() << " " << row.dose;
        }
        // the lookup rounds up to the next row, and nothing lies beyond the last
        EXPECT_FALSE(sql.firstAtLeast(name, rows.last().dose + 0.01)) << name.toStdString();
    }
    EXPECT_EQ(sql.firstAtLeast(QStringLiteral("tavola_ace_standard"), 21.2)->dose, 22);
    EXPECT_THROW(sql.firstAtLeast(QStringLiteral("clienti"), 1), EngineFailure);
}

} // namespace
