#include "ArchiveDb.h"
#include "Database.h"
#include "PgTestServer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

TEST(PostgresArchive, SameSchemaAndEventiRuleAsTheFileArchive)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    const QSqlRecord rec = archive->db().record(QStringLiteral("clienti"));
    EXPECT_EQ(rec.fieldName(0), QStringLiteral("id"));
    EXPECT_EQ(rec.fieldName(4), QStringLiteral("completo"));
    EXPECT_EQ(rec.fieldName(5), QStringLiteral("nascita"));
    EXPECT_FALSE(archive->ensureEventi());

    ASSERT_TRUE(archive->database().exec(
        QStringLiteral("INSERT INTO clienti (id, cognome, completo, status, nascita) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("RSSMRA50A01H501U"), QStringLiteral("ROSSI"), QStringLiteral("ROSSI MARIO"), true,
         QDate(1950, 1, 1)}));
    EXPECT_EQ(archive->database()
                  .scalar(QStringLiteral("SELECT nascita FROM clienti WHERE id = ?"),
                          {QStringLiteral("RSSMRA50A01H501U")})
                  .toDate(),
              QDate(1950, 1, 1));
}

TEST(PostgresArchive, PasswordInTheAddressIsRefused)
{
    QString error;
    EXPECT_FALSE(Database::openPostgres(QStringLiteral("postgresql://u:secret@127.0.0.1:1/db"), &error));
    EXPECT_FALSE(error.contains(QStringLiteral("secret")));
}
