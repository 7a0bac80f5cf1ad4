#include "MillewinConnection.h"
#include "MillewinFixture.h"
#include "MillewinHeparins.h"
#include "MillewinState.h"

TEST(MillewinHeparins, TheHeparinsOfTheTextTypedWithTheirUnitsAndPrice)
{
    VELK_REQUIRE_MILLEWIN();
    MillewinScratch mw(1);
    ASSERT_TRUE(mw.ready()) << mw.error.toStdString();
    // A product whose name would be an injection if it were pasted into the statement.
    mw.exec(QStringLiteral("INSERT INTO mn_v_prodotti (codice_prodotto, codice_atc, descr_alter, co_attivo, "
                           "cod_mono, descrizione) VALUES ('099999', 'B01AB05', 'Prova', 'X', 'M9', "
                           "'O''CLEX 2000 UI')"));
    mw.exec(
        QStringLiteral("INSERT INTO mn_prodotti_fast (codice_prodotto, note_ssn, classe, euro_pz1, prescriv) "
                       "VALUES ('099999', '', 'A', NULL, 'RR')"));

    MillewinState state;
    MillewinHeparins heparins(state);
    QString error;
    // Not connected: nothing is asked of Millewin.
    EXPECT_FALSE(heparins.connected());
    EXPECT_TRUE(heparins.search(QStringLiteral("CLEX"), 10, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(state.connection->open(mw.odbcString(), &error)) << error.toStdString();
    state.mw_attivo = true;
    ASSERT_TRUE(heparins.connected());

    error.clear();
    const QList<HeparinProduct> clexane = heparins.search(QStringLiteral("CLEX"), 10, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(clexane.size(), 2);
    for (const HeparinProduct &p : clexane) {
        EXPECT_TRUE(p.name.startsWith(QStringLiteral("CLEXANE")));
        EXPECT_EQ(p.shortDescription, QStringLiteral("ENOXAPARINA SODICA"));
        ASSERT_TRUE(p.price.has_value());
        EXPECT_TRUE(p.units() == 4000 || p.units() == 6000) << p.name.toStdString();
    }

    // The letter buttons send "A%"; the oral anticoagulants (B01AA) are never heparins,
    // and unfractionated heparin (B01AB01, "EPARINA SODICA 5000 UI/ML") is not dosed by
    // the plan.
    EXPECT_TRUE(heparins.search(QStringLiteral("COUMADIN"), 10).isEmpty());
    EXPECT_TRUE(heparins.search(QStringLiteral("S%"), 10).isEmpty());
    EXPECT_TRUE(heparins.search(QStringLiteral("E%"), 10).isEmpty());
    EXPECT_EQ(heparins.search(QStringLiteral("%"), 3).size(), 3);
    EXPECT_EQ(heparins.search(QStringLiteral("%"), 50).size(), 7); // six demo products and the one above

    // A quote in the text is a letter like the others; a price left empty is no price.
    const QList<HeparinProduct> quoted = heparins.search(QStringLiteral("O'CLEX"), 10, &error);
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_FALSE(quoted.front().price.has_value());
    EXPECT_EQ(quoted.front().units(), 2000);
    EXPECT_TRUE(heparins.search(QStringLiteral("X' OR '1'='1"), 10).isEmpty());
}
