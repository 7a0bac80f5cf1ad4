#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "Database.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

namespace {

const QString kPatient = QStringLiteral("RSSMRA50A01H501U");

AdverseEvent event(const QString &code, const QDate &date, const QString &status = QStringLiteral("A"),
                   const QString &text = {})
{
    const int i = AdverseEvents::typeIndex(code);
    return {0, kPatient, date, code, AdverseEvents::types()[i].description, text, status};
}

} // namespace

TEST(AdverseEvents, TextsAreStoredAsTheRegisterKeepsThem)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    const int a = AdverseEvents::insert(archive->db(), event(QStringLiteral("NDR"), QDate(2026, 2, 1)));
    const int b = AdverseEvents::insert(archive->db(),
                                        event(QStringLiteral("IND"), QDate(2026, 2, 2), QStringLiteral("I "),
                                              QStringLiteral("dopo l'introduzione dell'amiodarone")));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    const auto first = AdverseEvents::find(archive->db(), a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->descr_breve, QStringLiteral("INTRODUZIONE NUOVO F"));
    EXPECT_EQ(first->event_descr, QStringLiteral("non disponibile"));
    EXPECT_EQ(first->status, QStringLiteral("A"));
    EXPECT_EQ(first->data_evento, QDate(2026, 2, 1));
    const auto second = AdverseEvents::find(archive->db(), b);
    EXPECT_EQ(second->descr_breve, QStringLiteral("EFFETTO INDESIDERATO"));
    EXPECT_EQ(second->event_descr, QStringLiteral("dopo l'introduzione dell'amiodarone"));
    EXPECT_EQ(second->status, QStringLiteral("I"));
    // exactly one letter in the column, whatever was sent
    EXPECT_EQ(archive->database()
                  .scalar(QStringLiteral("SELECT status FROM eventi WHERE rowid = ?"), {b})
                  .toString(),
              QStringLiteral("I"));
    // dates sort as dates
    EXPECT_EQ(archive->database()
                  .scalar(QStringLiteral("SELECT data_evento FROM eventi ORDER BY data_evento DESC"))
                  .toString(),
              QStringLiteral("2026-02-02"));
}

TEST(AdverseEvents, MarkNamesTheEarliestActiveEvent)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    EXPECT_FALSE(AdverseEvents::controlla_eventi(archive->database(), kPatient));
    AdverseEvents::insert(archive->db(), event(QStringLiteral("EMO"), QDate(2026, 3, 1)));
    AdverseEvents::insert(archive->db(),
                          event(QStringLiteral("ISC"), QDate(2025, 12, 24), QStringLiteral("I")));
    AdverseEvents::insert(archive->db(), event(QStringLiteral("SDR"), QDate(2026, 1, 15)));
    AdverseEvents::insert(archive->db(),
                          event(QStringLiteral("ALT"), QDate(2020, 1, 1)) /* another patient */);
    archive->database().exec(
        QStringLiteral("UPDATE eventi SET id_cliente = 'ALTRO' WHERE tipo_evento = 'ALT'"));
    EXPECT_EQ(*AdverseEvents::controlla_eventi(archive->database(), kPatient),
              QStringLiteral("SOSPENSIONE FARMACO == 15/01/2026"));
}

TEST(AdverseEvents, DateRuleAndUpdates)
{
    const QDate today(2026, 3, 2);
    EXPECT_TRUE(AdverseEvents::acceptableDate(today.addDays(-400), today));
    EXPECT_TRUE(AdverseEvents::acceptableDate(today.addDays(1), today));
    EXPECT_FALSE(AdverseEvents::acceptableDate(today.addDays(2), today));

    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    AdverseEvent e = event(QStringLiteral("EMO"), today);
    EXPECT_FALSE(AdverseEvents::update(archive->db(), e)); // no row chosen: nothing happens
    e.rowid = AdverseEvents::insert(archive->db(), e);
    e.status = QStringLiteral("I");
    e.event_descr = QString(300, QLatin1Char('x'));
    EXPECT_TRUE(AdverseEvents::update(archive->db(), e));
    EXPECT_EQ(AdverseEvents::find(archive->db(), e.rowid)->event_descr.size(), 255);
    EXPECT_FALSE(AdverseEvents::controlla_eventi(archive->database(), kPatient));
    EXPECT_TRUE(AdverseEvents::remove(archive->db(), e.rowid));
    EXPECT_TRUE(AdverseEvents::forPatient(archive->db(), kPatient).isEmpty());
}

TEST(AdverseEvents, SharedArchiveOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    const int a = AdverseEvents::insert(archive->db(), event(QStringLiteral("EMO"), QDate(2026, 3, 1)));
    const int b = AdverseEvents::insert(archive->db(), event(QStringLiteral("SDR"), QDate(2026, 1, 15)));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    EXPECT_EQ(AdverseEvents::find(archive->db(), b)->data_evento, QDate(2026, 1, 15));
    EXPECT_EQ(*AdverseEvents::controlla_eventi(archive->database(), kPatient),
              QStringLiteral("SOSPENSIONE FARMACO == 15/01/2026"));
}
