#include "CommandRun.h"
#include "CoverageCommand.h"
#include "TempFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

CommandRun run(const QString &readings, QStringList args)
{
    TempFolder folder;
    const QString path = folder.path() + QStringLiteral("/rilievi.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(readings.toUtf8());
    file.close();
    args << path;
    return runCommand(runCoverageCommand, args);
}

QJsonObject json(const QString &readings, const QString &min, const QString &max)
{
    const CommandRun r =
        run(readings, {QStringLiteral("--min"), min, QStringLiteral("--max"), max, QStringLiteral("--json")});
    EXPECT_EQ(r.status, 0) << qPrintable(r.err);
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

} // namespace

TEST(CoverageCommand, FiguresAsJson)
{
    const struct {
        const char *readings;
        const char *min, *max;
        const char *expected;
    } cases[] = {
        // Both at or above min, inside the range: everything counts.
        {"2026-01-01;2.5\n2026-01-11;2.5\n", "2", "3",
         R"({"coverage":100,"days_above_max":0,"days_at_or_above_min":10,"over_range_share":0,"total_days":10,"ttr_rosendaal":100})"},
        // One reading: only the total days, 0.
        {"2026-01-01;2.5\n", "2", "3",
         R"({"coverage":null,"days_above_max":null,"days_at_or_above_min":null,"over_range_share":null,"total_days":0,"ttr_rosendaal":null})"},
        // All on one day.
        {"2026-01-01;2.5\n2026-01-01;2,8\n", "2", "3",
         R"({"coverage":null,"days_above_max":null,"days_at_or_above_min":null,"over_range_share":null,"total_days":0,"ttr_rosendaal":null})"},
        // Entered out of date order: taken by date (1.5 on 1 Jan, 2.5 on 11 Jan, 2.5 on 21 Jan).
        {"# a comment\n2026-01-21;2.5\n\n2026-01-01;1.5\n2026-01-11;2.5\n", "2", "3",
         R"({"coverage":75,"days_above_max":0,"days_at_or_above_min":15,"over_range_share":0,"total_days":20,"ttr_rosendaal":75})"},
    };
    for (const auto &c : cases) {
        const QJsonObject o =
            json(QString::fromUtf8(c.readings), QString::fromLatin1(c.min), QString::fromLatin1(c.max));
        EXPECT_EQ(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)),
                  QString::fromUtf8(c.expected))
            << c.readings;
    }
}

// The counts of an interval stay within its length, whatever the stepping does at the
// boundaries: 1.1 to 2.0 in 21 days never gives a negative count, 2.4 to 3.1 in 7 days
// never more than 7 days above max.
TEST(CoverageCommand, CountsStayWithinTheInterval)
{
    const QJsonObject low =
        json(QStringLiteral("2026-01-01;1.1\n2026-01-22;2.0\n"), QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_GE(low.value(QStringLiteral("days_at_or_above_min")).toDouble(), 0);
    EXPECT_LE(low.value(QStringLiteral("days_at_or_above_min")).toDouble(), 21);
    const QJsonObject high =
        json(QStringLiteral("2026-01-01;2.4\n2026-01-08;3.1\n"), QStringLiteral("2"), QStringLiteral("2.5"));
    EXPECT_LE(high.value(QStringLiteral("days_above_max")).toDouble(), 7);
    EXPECT_LE(high.value(QStringLiteral("over_range_share")).toDouble(), 100);
}

TEST(CoverageCommand, TextAndRefusals)
{
    const CommandRun text =
        run(QStringLiteral("2026-01-01;2.5\n2026-01-11;2.5\n"),
            {QStringLiteral("--min"), QStringLiteral("2"), QStringLiteral("--max"), QStringLiteral("3")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out,
              QStringLiteral("giorni totali: 10\ngiorni con INR >= min: 10\ncopertura: 100.0 %\n"
                             "giorni con INR > max: 0\noltre il range: 0.0 %\nTTR Rosendaal: 100.0 %\n"));
    const CommandRun bad =
        run(QStringLiteral("2026-01-01;2.5\n01/02/2026;2.5\n"),
            {QStringLiteral("--min"), QStringLiteral("2"), QStringLiteral("--max"), QStringLiteral("3")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("riga 2 non valida"))) << qPrintable(bad.err);
    const CommandRun noRange =
        run(QStringLiteral("2026-01-01;2.5\n"),
            {QStringLiteral("--min"), QStringLiteral("3"), QStringLiteral("--max"), QStringLiteral("2")});
    EXPECT_EQ(noRange.status, 2);
}
