#include "Indication.h"
#include "IndicationRules.h"
#include "ServiceDb.h"

#include <gtest/gtest.h>

TEST(IndicationRules, RulesAreCheckedInOrder)
{
    struct {
        const char *name, *min, *target, *max;
        const char *message; // "" when accepted
        IndicationField focus;
    } cases[] = {
        {"FA", "2", "2,5", "3", "", IndicationField::None},
        {"X", "2", "2,5", "3", "patologia non definita", IndicationField::Name},
        {"X", "0,9", "9", "9", "patologia non definita", IndicationField::Name}, // name first
        {"Valvola", "0,9", "2,5", "3", "range: minimo non accettabile", IndicationField::Min},
        {"Valvola", "4,1", "2,5", "4,5", "range: minimo non accettabile", IndicationField::Min},
        {"Valvola", "", "2,5", "3", "range: minimo non accettabile", IndicationField::Min},
        {"Valvola", "2", "2,5", "2", "range: massimo non accettabile", IndicationField::Max},
        {"Valvola", "2", "2,5", "4,6", "range: massimo non accettabile", IndicationField::Max},
        {"Valvola", "1", "1,4", "2", "range: target non accettabile", IndicationField::Target},
        {"Valvola", "1", "4.6", "2", "range: target non accettabile", IndicationField::Target},
        {"Valvola", "1.8", "2", "2.3", "", IndicationField::None},
        {"Valvola", "2", "4,5", "3", "", IndicationField::None}, // the target is not compared with the range
    };
    for (const auto &c : cases) {
        const IndicationCheck r = IndicationRules::check(QString::fromUtf8(c.name), QString::fromUtf8(c.min),
                                                         QString::fromUtf8(c.target), QString::fromUtf8(c.max));
        EXPECT_EQ(r.ok, QString::fromUtf8(c.message).isEmpty()) << c.name << " " << c.min << " " << c.max;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name << " " << c.min << " " << c.max;
        EXPECT_EQ(r.focus, c.focus) << c.name << " " << c.min;
    }
}

TEST(IndicationRules, ArrowsStayWithinTheTargetLimits)
{
    struct {
        const char *text;
        bool up;
        const char *expected;
    } cases[] = {{"4,45", true, "4,5"}, {"4,5", true, "4,5"}, {"2,5", true, "2,6"}, {"2,5", false, "2,4"},
                 {"1,55", false, "1,5"}, {"", true, "1,6"},  {"0,5", false, "1,5"}, {"3", false, "2,9"}};
    for (const auto &c : cases)
        EXPECT_EQ(IndicationRules::step(QString::fromUtf8(c.text), c.up), QString::fromUtf8(c.expected))
            << c.text << (c.up ? " up" : " down");
}

TEST(IndicationStore, FactoryIndicationsAreValidAndEditable)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    IndicationStore store(service->db());
    const QList<Indication> all = store.all();
    ASSERT_GE(all.size(), 8);
    for (const Indication &i : all) {
        const auto check = IndicationRules::check(i.patologia, QString::number(i.min), QString::number(i.target),
                                                  QString::number(i.max));
        EXPECT_TRUE(check.ok) << qPrintable(i.patologia) << " " << qPrintable(check.message);
        EXPECT_TRUE(i.commento.contains(QStringLiteral("Fonte:"))) << qPrintable(i.patologia);
        EXPECT_LE(i.min, i.target);
        EXPECT_LE(i.target, i.max);
    }
    EXPECT_EQ(all.first().patologia, QStringLiteral("Fibrillazione atriale"));

    Indication added{0, QStringLiteral("Prova"), QStringLiteral("nota"), 2.0, 2.5, 3.0};
    added.id = store.insert(added);
    ASSERT_GT(added.id, 0);
    added.max = 3.5;
    EXPECT_TRUE(store.update(added));
    EXPECT_DOUBLE_EQ(store.find(added.id).max, 3.5);
    EXPECT_TRUE(store.remove(added.id));
    EXPECT_EQ(store.find(added.id).id, 0);
    EXPECT_FALSE(store.remove(added.id)); // nothing loaded: nothing deleted
}
