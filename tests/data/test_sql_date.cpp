#include "SqlDate.h"

#include <gtest/gtest.h>

// The quick reading of SQLite's day text must give what QVariant::toDate gives, for
// every text a date column may hold.
TEST(SqlDate, ReadsEveryValueAsToDateDoes)
{
    const QVariant values[] = {
        QStringLiteral("2026-03-02"), QStringLiteral("1999-12-31"), QStringLiteral("2024-02-29"),
        QStringLiteral("2026-02-29"), QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"),
        QStringLiteral("2026-00-10"), QStringLiteral("0000-01-01"), QStringLiteral("2026-3-2"),
        QStringLiteral("2026-03-02T10:00:00"), QStringLiteral(" 2026-03-02"), QStringLiteral("2026/03/02"),
        QStringLiteral("20260302"), QStringLiteral("02/03/2026"), QStringLiteral("abcd-ef-gh"),
        QStringLiteral("２０２６-03-02"), QString(), QStringLiteral(""), QVariant(), QVariant(QDate(2026, 3, 2)),
        QVariant(QDateTime(QDate(2026, 3, 2), QTime(23, 59))), QVariant(qlonglong(20260302))};
    for (const QVariant &v : values)
        EXPECT_EQ(sqlDate(v), v.toDate()) << qPrintable(v.toString());
}
