#include "NumberFormat.h"

#include <gtest/gtest.h>

namespace {

struct PatternCase {
    double value;
    const char *pattern;
    const char *expected;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, FormatsLikeTheDoctorReadsIt)
{
    const PatternCase c = GetParam();
    EXPECT_EQ(NumberFormat::pattern(c.value, QString::fromLatin1(c.pattern)),
              QString::fromUtf8(c.expected))
        << c.value << " with " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternTest,
    ::testing::Values(
        // no mandatory digit before the separator: no leading zero
        PatternCase{0.45, "##.0#", ",45"},
        // no digit shown after it: the separator stays
        PatternCase{32, "##.##", "32,"},
        PatternCase{0.05, "##0.0#%", "5,0%"},
        PatternCase{0.1234, "##0.0#%", "12,34%"},
        PatternCase{-1.5, "#0.0#", "-1,5"},
        PatternCase{0.8, "#0.0#", "0,8"},
        PatternCase{2.5, "#.#", "2,5"},
        PatternCase{3, "#.#", "3,"},
        PatternCase{1.25, "###.## mg", "1,25 mg"},
        PatternCase{-2.5, "###.## mg", "-2,5 mg"},
        PatternCase{35, "###0.0#", "35,0"},
        PatternCase{36.25, "###0.0#", "36,25"},
        PatternCase{1.2345, "##0.0##", "1,235"},
        PatternCase{2.675, "0.00", "2,68"},     // half away from zero on the decimal value
        PatternCase{-2.675, "0.00", "-2,68"},
        PatternCase{9.995, "#0.0#", "10,0"},    // carry into the integer part
        PatternCase{123.4, "#.#", "123,4"},     // more digits than placeholders
        PatternCase{-0.001, "0.0", "0,0"}));    // a value that rounds to zero has no sign

TEST(NumberFormat, SinglePrecisionValuesUseTheirOwnDigits)
{
    // 0.45f is 0.449999988...; the doctor typed 0.45 and expects ",5" when rounded to one place.
    EXPECT_EQ(NumberFormat::pattern(0.45f, QStringLiteral("#.#")), QStringLiteral(",5"));
    EXPECT_EQ(NumberFormat::pattern(2.675f, QStringLiteral("0.00")), QStringLiteral("2,68"));
}

TEST(NumberFormat, SeparatorFollowsTheDecimalMode)
{
    EXPECT_EQ(NumberFormat::general(2.5f, QLatin1Char(',')), QStringLiteral("2,5"));
    EXPECT_EQ(NumberFormat::general(2.5f, QLatin1Char('.')), QStringLiteral("2.5"));
    EXPECT_EQ(NumberFormat::pattern(0.45, QStringLiteral("##.0#"), QLatin1Char('.')), QStringLiteral(".45"));
}

TEST(NumberFormat, GeneralFormIsTheShortest)
{
    struct {
        float value;
        const char *expected;
    } cases[] = {{35.f, "35"}, {0.1f, "0,1"}, {2.4f, "2,4"}, {-1.25f, "-1,25"}, {0.f, "0"},
                 {1.f / 3.f, "0,3333333"}, {112.5f, "112,5"}};
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::general(c.value), QString::fromLatin1(c.expected)) << c.value;
    EXPECT_EQ(NumberFormat::generalDouble(0.1 + 0.2), QStringLiteral("0,3"));
}

TEST(NumberFormat, ParsingAcceptsBothSeparators)
{
    EXPECT_DOUBLE_EQ(*NumberFormat::parse(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(*NumberFormat::parse(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_DOUBLE_EQ(*NumberFormat::parse(QStringLiteral("-3")), -3);
    EXPECT_DOUBLE_EQ(*NumberFormat::parse(QStringLiteral(",5")), 0.5);
    for (const char *bad : {"", "  ", ",", "2,5,1", "2.5.", "abc", "1e5", "2,5x"})
        EXPECT_FALSE(NumberFormat::parse(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(NumberFormat::parseOrZero(QStringLiteral(",")), 0.0);
}

} // namespace
