#include "ArchiveDb.h"
#include "CsvTable.h"
#include "Database.h"
#include "SchemaManager.h"
#include "TempFolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

} // namespace

TEST(ArchiveSchema, ClientiStartsWithTheSixColumnsReadByPosition)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    const QStringList cols = columnsOf(archive->db(), QStringLiteral("clienti"));
    EXPECT_EQ(cols.mid(0, 6), (QStringList{QStringLiteral("id"), QStringLiteral("cognome"),
                                           QStringLiteral("nome"), QStringLiteral("mille_import"),
                                           QStringLiteral("completo"), QStringLiteral("nascita")}));
    for (const char *c : {"res_nun_3", "res_num_2", "last_check", "last_inr", "referto", "res_edit_1"})
        EXPECT_TRUE(cols.contains(QString::fromLatin1(c))) << c;
    EXPECT_EQ(columnsOf(archive->db(), QStringLiteral("rilievi")).first(), QStringLiteral("codice"));
}

TEST(ArchiveSchema, EventiIsCreatedOnceAndLeftAloneWhenPresent)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("arc2003.db"));
    {
        auto archive = ArchiveDb::create(path);
        ASSERT_TRUE(archive);
        // an archive from an older installation has no eventi
        ASSERT_TRUE(archive->database().exec(QStringLiteral("DROP TABLE eventi")));
    }
    auto archive = ArchiveDb::open(path);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->ensureEventi());
    EXPECT_EQ(columnsOf(archive->db(), QStringLiteral("eventi")),
              (QStringList{QStringLiteral("rowid"), QStringLiteral("id_cliente"),
                           QStringLiteral("data_evento"), QStringLiteral("tipo_evento"),
                           QStringLiteral("descr_breve"), QStringLiteral("event_descr"),
                           QStringLiteral("status")}));
    ASSERT_TRUE(archive->database().exec(
        QStringLiteral("INSERT INTO eventi (id_cliente, tipo_evento) VALUES ('X', 'EMO')")));
    // the second start finds it and keeps its rows
    EXPECT_FALSE(archive->ensureEventi());
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM eventi")).toInt(), 1);
}

TEST(ArchiveSchema, ReopeningRunsNoMigrationTwice)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("arc2003.db"));
    { ASSERT_TRUE(ArchiveDb::create(path)); }
    for (int i = 0; i < 2; ++i) {
        auto archive = ArchiveDb::open(path);
        ASSERT_TRUE(archive);
        EXPECT_EQ(SchemaManager::version(archive->database()),
                  int(SchemaManager::migrations(SchemaManager::Kind::Archive).size()));
        // One row for each migration, each run once.
        EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM velk_schema")).toInt(),
                  int(SchemaManager::migrations(SchemaManager::Kind::Archive).size()));
    }
    EXPECT_FALSE(ArchiveDb::open(folder.file(QStringLiteral("missing.db"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("missing.db"))));
}

TEST(CsvTable, ReadsQuotedFieldsAndWritesThemBack)
{
    const QString text = QStringLiteral("numero,testo\n1,\"uno, due\"\n2,\"a \"\"b\"\"\nriga\"\n3,\n");
    const CsvTable t = CsvTable::parse(text);
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0][1], QStringLiteral("uno, due"));
    EXPECT_EQ(t.rows[1][1], QStringLiteral("a \"b\"\nriga"));
    EXPECT_EQ(t.rows[2][1], QString());
    EXPECT_EQ(t.toText(), text);
}

TEST(SqlDialect, TypedTextMatchesLiterally)
{
    EXPECT_EQ(SqlDialect::escapeLike(QStringLiteral("50%_a\\b")), QStringLiteral("50\\%\\_a\\\\b"));
    auto db = Database::openSqlite(QStringLiteral(":memory:"), false);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE t (n TEXT)")));
    for (const char *n : {"ROSSI", "ROS_I", "ROSxI", "ROS%X"})
        db->exec(QStringLiteral("INSERT INTO t VALUES (?)"), {QString::fromLatin1(n)});
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM t WHERE ") + db->dialect().likePrefix(QStringLiteral("n"));
    const QString under = SqlDialect::escapeLike(QStringLiteral("ros_")) + QLatin1Char('%');
    const QString plain = SqlDialect::escapeLike(QStringLiteral("ros")) + QLatin1Char('%');
    EXPECT_EQ(db->scalar(sql, {under}).toInt(), 1);
    EXPECT_EQ(db->scalar(sql, {plain}).toInt(), 4);
}
