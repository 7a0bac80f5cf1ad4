// The local heparin table: its factory products, the search, and the update from a file
// that replaces the table whole or not at all.

#include "HeparinCatalogue.h"
#include "HeparinUpdate.h"
#include "MillewinDrugTable.h"
#include "ProtocolFixture.h"
#include "TempFolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A SQLite update file; `columns` and `rows` as SQL.
void writeSqlite(const QString &path, const QString &create, const QStringList &inserts)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("update_file"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(create));
        for (const QString &sql : inserts)
            ASSERT_TRUE(q.exec(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("update_file"));
}

// A Millewin that says it is connected.
struct ConnectedMillewin : MillewinDrugTable {
    bool connected() const override { return true; }
    QList<HeparinProduct> search(const QString &, int, QString *) override { return {}; }
};

struct HeparinTest : ProtocolTest {
    HeparinCatalogue catalogue() { return HeparinCatalogue(service->db()); }
    TempFolder folder;
};

} // namespace

TEST_F(HeparinTest, TheFactoryProductsStateTheirUnits)
{
    const QList<HeparinProduct> all = catalogue().from(QString());
    ASSERT_GE(all.size(), 30);
    QStringList ingredients;
    for (const HeparinProduct &p : all) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_GE(p.units(), 1000);
        EXPECT_TRUE(p.name.contains(QString::number(p.units()) + QStringLiteral(" UI")));
        EXPECT_TRUE(p.shortDescription.contains(QString::number(p.units()) + QStringLiteral(" UI")));
        EXPECT_TRUE(p.price && *p.price > 0);
        EXPECT_EQ(p.name, p.name.toUpper());
        ingredients << p.shortDescription.section(QLatin1Char('('), 1).section(QLatin1Char(' '), 0, 0);
    }
    for (const char *inn :
         {"enoxaparina", "nadroparina", "dalteparina", "parnaparina", "bemiparina", "tinzaparina"})
        EXPECT_TRUE(ingredients.contains(QString::fromLatin1(inn))) << inn;
}

TEST_F(HeparinTest, TheSearchListsFromTheFirstMatchToTheEnd)
{
    const QList<HeparinProduct> all = catalogue().from(QString());
    const QList<HeparinProduct> frax = catalogue().from(QStringLiteral("frax"));
    ASSERT_FALSE(frax.isEmpty());
    EXPECT_TRUE(frax.first().name.startsWith(QStringLiteral("FRAXIPARINA")));
    EXPECT_EQ(frax.last().name, all.last().name);
    EXPECT_TRUE(catalogue().from(QStringLiteral("ZZZ")).isEmpty());
    // Quote characters are ordinary letters of the search.
    EXPECT_TRUE(catalogue().from(QStringLiteral("Z'; DROP TABLE new_eparina; --")).isEmpty());
    EXPECT_EQ(catalogue().from(QString()).size(), all.size());
}

TEST_F(HeparinTest, AnUpdateReplacesTheTableWholeOrNotAtAll)
{
    const int factory = int(catalogue().from(QString()).size());
    struct Case {
        const char *what;
        QString file;
        bool ok;
        const char *reason;
    };
    const QString csvGood = folder.file(QStringLiteral("good.csv"));
    write(csvGood, "id,descrizione,descr_alter,euro_pz1,posologia\n"
                   "1,NUOVA EPARINA 4000 UI,\"Nuova 4000 UI, siringa\",\"12,50\",1 sc\n"
                   "2,ALTRA EPARINA 6000 UI,Altra 6000 UI,20.00,\n");
    const QString csvBadPrice = folder.file(QStringLiteral("bad.csv"));
    write(csvBadPrice, "descrizione,euro_pz1\nPRIMA 4000 UI,10\nSECONDA 6000 UI,dieci\n");
    const QString csvNoName = folder.file(QStringLiteral("noname.csv"));
    write(csvNoName, "descrizione,euro_pz1\nPRIMA 4000 UI,10\n,12\n");
    const QString csvNoColumn = folder.file(QStringLiteral("nocolumn.csv"));
    write(csvNoColumn, "nome,prezzo\nPRIMA,10\n");
    const QString csvEmpty = folder.file(QStringLiteral("empty.csv"));
    write(csvEmpty, "descrizione,descr_alter\n");
    const QString dbGood = folder.file(QStringLiteral("update.db"));
    writeSqlite(dbGood,
                QStringLiteral("CREATE TABLE new_eparina (id INTEGER PRIMARY KEY, descrizione TEXT, "
                               "descr_alter TEXT, euro_pz1 REAL)"),
                {QStringLiteral("INSERT INTO new_eparina VALUES (2, 'SECONDA 6000 UI', 'seconda', 20)"),
                 QStringLiteral("INSERT INTO new_eparina VALUES (1, 'PRIMA 4000 UI', 'prima', NULL)")});
    const QString dbOther = folder.file(QStringLiteral("other.db"));
    writeSqlite(dbOther, QStringLiteral("CREATE TABLE farmaci (descrizione TEXT)"), {});

    const Case cases[] = {
        {"a CSV with a bad price", csvBadPrice, false, "riga 3: prezzo non valido (dieci)"},
        {"a CSV row without a name", csvNoName, false, "riga 3: nome del prodotto (descrizione) mancante"},
        {"a CSV without the name column", csvNoColumn, false, "il file non ha la colonna descrizione"},
        {"a CSV without products", csvEmpty, false, "il file non contiene prodotti"},
        {"a SQLite file without the table", dbOther, false, "il file non contiene la tabella new_eparina"},
        {"a missing file", folder.file(QStringLiteral("none.csv")), false, "file non leggibile"},
        {"a good CSV", csvGood, true, ""},
        {"a good SQLite file", dbGood, true, ""},
    };
    QList<HeparinProduct> before = catalogue().from(QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<HeparinProduct> products;
        QString error;
        const bool read = HeparinCatalogue::readUpdateFile(c.file, products, &error);
        EXPECT_EQ(read, c.ok);
        EXPECT_TRUE(c.ok ? error.isEmpty() : error.startsWith(QString::fromLatin1(c.reason)))
            << error.toStdString();
        if (!read) {
            EXPECT_TRUE(products.isEmpty());
            EXPECT_EQ(catalogue().from(QString()).size(), before.size());
            continue;
        }
        HeparinCatalogue target = catalogue();
        ASSERT_TRUE(target.replaceAll(products, &error)) << error.toStdString();
        before = catalogue().from(QString());
        EXPECT_EQ(before.size(), 2);
    }
    EXPECT_NE(factory, 2);
    // The good CSV kept its values; the SQLite file its primary-key order and a null price.
    const QList<HeparinProduct> last = catalogue().from(QString());
    EXPECT_EQ(last[0].name, QStringLiteral("PRIMA 4000 UI"));
    EXPECT_FALSE(last[0].price);
    EXPECT_DOUBLE_EQ(*last[1].price, 20);
}

TEST_F(HeparinTest, AFailingReplacementKeepsTheOldProducts)
{
    const int before = int(catalogue().from(QString()).size());
    // The table refuses the second row: the first, already written, goes back too.
    QSqlQuery(service->db())
        .exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON new_eparina WHEN NEW.descrizione = 'RIFIUTATA' "
            "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END"));
    QList<HeparinProduct> products = {{QStringLiteral("BUONA 4000 UI"), {}, 1.0, {}},
                                      {QStringLiteral("RIFIUTATA"), {}, 2.0, {}}};
    QString error;
    HeparinCatalogue c = catalogue();
    EXPECT_FALSE(c.replaceAll(products, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("riga rifiutata"))) << error.toStdString();
    EXPECT_EQ(catalogue().from(QString()).size(), before);
    EXPECT_TRUE(catalogue().from(QStringLiteral("BUONA")).isEmpty() ||
                !catalogue().from(QStringLiteral("BUONA")).first().name.startsWith(QStringLiteral("BUONA")));
}

TEST_F(HeparinTest, TheUpdateCommandAsksAndTellsTheRealReason)
{
    MillewinNotConnected none;
    const QString bad = folder.file(QStringLiteral("bad.csv"));
    write(bad, "descrizione,euro_pz1\nPRIMA 4000 UI,abc\n");
    const QString good = folder.file(QStringLiteral("good.csv"));
    write(good, "descrizione\nUNICA 5000 UI\n");
    HeparinCatalogue c = catalogue();
    const int before = int(c.from(QString()).size());

    // No file chosen, then No at the date question: nothing happens.
    prompter.reply(QVariant());
    EXPECT_FALSE(aggiorna_eparine(prompter, c, none));
    prompter.reply(good).answer(PromptAnswer::No);
    EXPECT_FALSE(aggiorna_eparine(prompter, c, none));
    EXPECT_TRUE(
        prompter.messages().last().text.startsWith(QStringLiteral("Proseguo con aggiornamento tabella "
                                                                  "farmaci del ")));
    EXPECT_EQ(c.from(QString()).size(), before);

    // A bad file: the reason, the old products.
    prompter.reply(bad).answer(PromptAnswer::Yes);
    EXPECT_FALSE(aggiorna_eparine(prompter, c, none));
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral("problemi con l'aggiornamento\nriga 2: prezzo non valido (abc)"));
    EXPECT_EQ(c.from(QString()).size(), before);

    // A good one.
    prompter.reply(good).answer(PromptAnswer::Yes);
    EXPECT_TRUE(aggiorna_eparine(prompter, c, none));
    EXPECT_EQ(prompter.messages().last().text, QStringLiteral("aggiornamento completato"));
    EXPECT_EQ(c.from(QString()).size(), 1);

    // With Millewin connected the doctor is asked first.
    ConnectedMillewin millewin;
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(aggiorna_eparine(prompter, c, millewin));
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral(
                  "Aggiornamento del prontuario non necessario in presenza di ©Millewin. Procedo comunque?"));
    EXPECT_EQ(prompter.pending(), 0);
}
