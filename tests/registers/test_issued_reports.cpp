#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "IssuedReports.h"

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 2);

std::unique_ptr<ArchiveDb> dayArchive()
{
    auto a = ArchiveDb::create(QStringLiteral(":memory:"));
    if (!a)
        return a;
    auto patient = [&a](const char *id, const char *surname, const char *name) {
        TestPatient p;
        p.id = QString::fromUtf8(id);
        p.cognome = QString::fromUtf8(surname);
        p.nome = QString::fromUtf8(name);
        p.nascita = QDate(1948, 7, 9);
        addPatient(*a, p);
    };
    patient("Z9", "ALBANI", "ADA");
    patient("A1", "ZANCHETTA DE BORTOLI VALLE", "MARIA GIOVANNA ANTONIETTA");
    // Entered: Z9, A1, Z9 again the same day, and a reading of another day.
    addReading(*a, QStringLiteral("Z9"), kDay, 2.35, 30);
    addReading(*a, QStringLiteral("A1"), kDay, 3.1, 20);
    addReading(*a, QStringLiteral("Z9"), kDay, 2.5, 30);
    addReading(*a, QStringLiteral("A1"), kDay.addDays(-1), 1.9, 20);
    return a;
}

} // namespace

TEST(IssuedReports, ListsTheDaysReadingsInEitherOrder)
{
    auto archive = dayArchive();
    ASSERT_TRUE(archive);
    const auto entered = IssuedReports::forDay(archive->database(), kDay, false);
    ASSERT_TRUE(entered);
    const QStringList lines = IssuedReports::lines(*entered, false, QLatin1Char(','));
    EXPECT_EQ(
        lines,
        QStringList({QStringLiteral("1\t09/07/1948\tALBANI              \tADA"),
                     QStringLiteral("2\t09/07/1948\tZANCHETTA DE BORTOLI VALLE\tMARIA GIOVANNA ANTONIETTA"),
                     QStringLiteral("3\t09/07/1948\tALBANI              \tADA")}));
    // "ordine alfabetico" orders by the patients' ids, not by surname.
    const auto byId = IssuedReports::forDay(archive->database(), kDay, true);
    ASSERT_TRUE(byId);
    const QStringList withInr = IssuedReports::lines(*byId, true, QLatin1Char(','));
    EXPECT_EQ(withInr,
              QStringList({QStringLiteral("1\t09/07/1948\tZANCHETTA DE BORTOLI VALLE\tMARIA GIOVANNA "
                                          "ANTONIETTA3,1"),
                           QStringLiteral("2\t09/07/1948\tALBANI              \tADA                 2,35"),
                           QStringLiteral("3\t09/07/1948\tALBANI              \tADA                 2,5")}));
    EXPECT_EQ(IssuedReports::exportText(lines.mid(0, 1), kDay, QStringLiteral("Dott. Demo")),
              QStringLiteral("Referti TAO rilasciati il 02/03/2026\r\n") + QString(60, QLatin1Char('=')) +
                  QStringLiteral("\r\n1\t09/07/1948\tALBANI              \tADA\r\n") +
                  QString(60, QLatin1Char('=')) + QStringLiteral("\r\nDott. Demo"));
}

TEST(IssuedReports, ADayWithoutReadingsExportsOnlyTheFrame)
{
    auto archive = dayArchive();
    ASSERT_TRUE(archive);
    const auto none = IssuedReports::forDay(archive->database(), kDay.addDays(5), false);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    const QString ruler(60, QLatin1Char('='));
    EXPECT_EQ(IssuedReports::exportText({}, kDay.addDays(5), QStringLiteral("Dott. Demo")),
              QStringLiteral("Referti TAO rilasciati il 07/03/2026\r\n") + ruler + QStringLiteral("\r\n") +
                  ruler + QStringLiteral("\r\nDott. Demo"));
}
