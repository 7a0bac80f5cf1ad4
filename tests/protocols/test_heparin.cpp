// The local heparin table: its factory products, the search, and the update from a file
// that replaces the table whole or not at all.

#include "HeparinCatalogue.h"
#include "HeparinUpdate.h"
#include "MillewinDrugTable.h"
#include "ProtocolFixture.h"
#include "ServiceDb.h"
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

TEST_F(HeparinTest, TheFactoryProductsStateTheirUnitsAndRegimen)
{
    const QList<HeparinProduct> all = catalogue().from(QString());
    ASSERT_GE(all.size(), 45);
    QStringList ingredients;
    for (const HeparinProduct &p : all) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_GE(p.units(), 2000);
        EXPECT_TRUE(p.name.contains(QString::number(p.units()) + QStringLiteral(" UI")));
        EXPECT_TRUE(p.shortDescription.contains(QString::number(p.units()) + QStringLiteral(" UI")));
        EXPECT_TRUE(!p.price || *p.price > 0);
        EXPECT_EQ(p.name, p.name.toUpper());
        EXPECT_FALSE(p.name.startsWith(QStringLiteral("IVORMAX"))); // not an Italian name
        const QString inn = p.shortDescription.section(QLatin1Char('('), 1).section(QLatin1Char(' '), 0, 0);
        ingredients << inn;
        // Seledie is nadroparin given once a day, like Fraxodi.
        if (p.name.startsWith(QStringLiteral("SELEDIE")) || p.name.startsWith(QStringLiteral("FRAXODI"))) {
            EXPECT_EQ(inn, QStringLiteral("nadroparina"));
            EXPECT_TRUE(p.onceADayAtTherapeuticDose());
        }
        // The prophylactic strengths carry no therapeutic regimen.
        if (p.units() <= 3500) {
            EXPECT_FALSE(p.therapeuticRegimen);
        }
        if (p.therapeuticRegimen) {
            EXPECT_TRUE(*p.therapeuticRegimen == 1 || *p.therapeuticRegimen == 2);
        }
    }
    for (const char *inn :
         {"enoxaparina", "nadroparina", "dalteparina", "parnaparina", "bemiparina", "tinzaparina"})
        EXPECT_TRUE(ingredients.contains(QString::fromLatin1(inn))) << inn;
    const auto named = [&all](const char *name) {
        for (const HeparinProduct &p : all)
            if (p.name.startsWith(QString::fromLatin1(name)))
                return p;
        return HeparinProduct{};
    };
    EXPECT_EQ(named("CLEXANE T 8000").therapeuticRegimen, 2);
    EXPECT_EQ(named("FRAGMIN 10000").therapeuticRegimen, 1);
    EXPECT_EQ(named("INNOHEP 2500").units(), 2500);
    EXPECT_EQ(named("FLUXUM 12800").units(), 12800);
    // Bemiparin 25000 UI/ml: the syringe's units, not the concentration.
    EXPECT_EQ(named("IVOR 7500").units(), 7500);
    EXPECT_TRUE(named("IVOR 7500").onceADayAtTherapeuticDose());
}

TEST_F(HeparinTest, TheFirstFactoryTableIsCorrectedAndAPracticesOwnIsKept)
{
    // A service database of the first Velk: the table without its regimen, holding the
    // first factory products (Seledie as parnaparin, "Ivormax").
    auto downgrade = [this](bool practiceUpdate) {
        QString error;
        const QString path =
            folder.file(practiceUpdate ? QStringLiteral("own.db") : QStringLiteral("first.db"));
        ASSERT_TRUE(ServiceDb::build(path, &error)) << error.toStdString();
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("downgrade"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM new_eparina")));
            ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE new_eparina DROP COLUMN regime")));
            ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE IF EXISTS mw_outbox")));
            ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM velk_schema WHERE version > 1")));
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            QList<HeparinProduct> first;
            ASSERT_TRUE(HeparinCatalogue::readUpdateFile(
                QStringLiteral(VELK_PROTOCOLS_DATA "/new_eparina_first.csv"), first, &error))
                << error.toStdString();
            if (practiceUpdate)
                first.removeLast();
            ASSERT_TRUE(q.prepare(QStringLiteral(
                "INSERT INTO new_eparina (descrizione, descr_alter, euro_pz1) VALUES (?, ?, ?)")));
            for (const HeparinProduct &p : first) {
                q.addBindValue(p.name);
                q.addBindValue(p.shortDescription);
                q.addBindValue(*p.price);
                ASSERT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));
    };
    for (bool practiceUpdate : {false, true}) {
        SCOPED_TRACE(practiceUpdate ? "updated by the practice" : "the first factory table");
        downgrade(practiceUpdate);
        QString error;
        const std::unique_ptr<ServiceDb> opened = ServiceDb::open(
            folder.file(practiceUpdate ? QStringLiteral("own.db") : QStringLiteral("first.db")), &error);
        ASSERT_TRUE(opened) << error.toStdString();
        const QList<HeparinProduct> products = HeparinCatalogue(opened->db()).from(QStringLiteral("SELEDIE"));
        ASSERT_FALSE(products.isEmpty());
        if (practiceUpdate) {
            // Its own rows stay as they were, now with an empty regimen.
            EXPECT_EQ(products.first().name, QStringLiteral("SELEDIE 3200 UI 0,3 ML 6 SIRINGHE"));
            EXPECT_FALSE(products.first().therapeuticRegimen);
        } else {
            EXPECT_EQ(products.first().name, QStringLiteral("SELEDIE 11400 UI 0,6 ML 2 SIRINGHE"));
            EXPECT_TRUE(products.first().shortDescription.contains(QStringLiteral("nadroparina")));
            EXPECT_EQ(products.first().therapeuticRegimen, 1);
        }
    }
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
    write(csvGood, "id,descrizione,descr_alter,euro_pz1,posologia,regime\n"
                   "1,NUOVA EPARINA 4000 UI,\"Nuova 4000 UI, siringa\",\"12,50\",1 sc,\n"
                   "2,ALTRA EPARINA 6000 UI,Altra 6000 UI,20.00,,1\n");
    const QString csvBadPrice = folder.file(QStringLiteral("bad.csv"));
    write(csvBadPrice, "descrizione,euro_pz1\nPRIMA 4000 UI,10\nSECONDA 6000 UI,dieci\n");
    const QString csvNoName = folder.file(QStringLiteral("noname.csv"));
    write(csvNoName, "descrizione,euro_pz1\nPRIMA 4000 UI,10\n,12\n");
    const QString csvNoColumn = folder.file(QStringLiteral("nocolumn.csv"));
    write(csvNoColumn, "nome,prezzo\nPRIMA,10\n");
    const QString csvBadRegimen = folder.file(QStringLiteral("regime.csv"));
    write(csvBadRegimen, "descrizione,regime\nPRIMA 4000 UI,\nSECONDA 15200 UI,3\n");
    // Damaged files that a lenient reader took for fewer products.
    const QString csvOpenQuote = folder.file(QStringLiteral("openquote.csv"));
    write(csvOpenQuote, "descrizione,euro_pz1\nPRIMA 4000 UI,\"10\nSECONDA 6000 UI,12\nTERZA 8000 UI,14\n");
    const QString csvInnerQuote = folder.file(QStringLiteral("innerquote.csv"));
    write(csvInnerQuote, "descrizione,euro_pz1\nPRIMA 4000 UI,10\nSECONDA \"6000 UI,12\n");
    const QString csvAfterQuote = folder.file(QStringLiteral("afterquote.csv"));
    write(csvAfterQuote, "descrizione,euro_pz1\n\"PRIMA 4000 UI\"x,10\n");
    const QString csvFields = folder.file(QStringLiteral("fields.csv"));
    write(csvFields, "descrizione,euro_pz1\nPRIMA 4000 UI,10\nSECONDA 6000 UI,12,3\n");
    const QString csvNoUnits = folder.file(QStringLiteral("nounits.csv"));
    write(csvNoUnits, "descrizione,euro_pz1\nPRIMA 4000 UI,10\nSIRINGHE VARIE,12\n");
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
        {"a CSV with a regimen of 3", csvBadRegimen, false,
         "riga 3: regime non valido (3): 1 o 2 iniezioni al giorno"},
        {"a CSV without products", csvEmpty, false, "il file non contiene prodotti"},
        {"a quote left open", csvOpenQuote, false, "riga 2: virgolette aperte e mai chiuse"},
        {"a quote inside a field", csvInnerQuote, false, "riga 3: virgolette all'interno di un campo"},
        {"text after a closing quote", csvAfterQuote, false, "riga 2: testo dopo le virgolette di chiusura"},
        {"a row with one field too many", csvFields, false, "riga 3: 3 campi invece di 2"},
        {"a product without units", csvNoUnits, false, "riga 3: unità della siringa non leggibili dal nome"},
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
        EXPECT_TRUE(c.ok ? error.isEmpty() : error.startsWith(QString::fromUtf8(c.reason)))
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
        if (c.file == csvGood) {
            EXPECT_EQ(before[0].therapeuticRegimen, 1); // ALTRA, then NUOVA
            EXPECT_FALSE(before[1].therapeuticRegimen);
        }
    }
    EXPECT_NE(factory, 2);
    // The good CSV kept its values; the SQLite file, made before the regimen column, its
    // primary-key order, a null price and no regimen.
    const QList<HeparinProduct> last = catalogue().from(QString());
    EXPECT_FALSE(last[0].therapeuticRegimen);
    EXPECT_FALSE(last[1].therapeuticRegimen);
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
    QList<HeparinProduct> products = {{QStringLiteral("BUONA 4000 UI"), {}, 1.0, {}, {}},
                                      {QStringLiteral("RIFIUTATA"), {}, 2.0, {}, 2}};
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
