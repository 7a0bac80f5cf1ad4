#include "TaxCode.h"

#include <gtest/gtest.h>

TEST(TaxCode, ComposedAsTheRegistryDoes)
{
    const struct {
        const char *surname, *name;
        QDate birth;
        bool female;
        const char *town;
        int variant;
        const char *code;
    } cases[] = {
        {"Rossi", "Mario", QDate(1980, 1, 1), false, "H501", 0, "RSSMRA80A01H501U"}, // the usual example
        {"ROSSI", "MARIA", QDate(1980, 1, 1), true, "H501", 0, "RSSMRA80A41H501"},    // day + 40
        {"D'ANGELO", "GIANFRANCO", QDate(1952, 12, 31), false, "F205", 0, "DNGGFR52T31F205"}, // 4 consonants
        {"FO", "ADA", QDate(2001, 6, 9), true, "A944", 0, "FOXDAA01H49A944"},        // padded with X
        {"NICOLÒ", "ÈRCOLE", QDate(1940, 8, 15), false, "L219", 0, "NCLRCL40M15L219"}, // accents dropped
        {"ROSSI", "MARIO", QDate(1980, 1, 1), false, "H501", 1, "RSSMRA80A01H50M"},  // omocode: last digit
        {"ROSSI", "MARIO", QDate(1980, 1, 1), false, "H501", 3, "RSSMRA80A01HRLM"},
    };
    for (const auto &c : cases) {
        const QString code = TaxCode::compose(QString::fromUtf8(c.surname), QString::fromUtf8(c.name), c.birth,
                                              c.female, QString::fromLatin1(c.town), c.variant);
        EXPECT_TRUE(code.startsWith(QString::fromLatin1(c.code))) << qPrintable(code);
        EXPECT_EQ(code.size(), 16);
        EXPECT_TRUE(TaxCode::isWellFormed(code)) << qPrintable(code);
    }
}

TEST(TaxCode, WellFormedOnlyWithTheRightShapeAndCheckLetter)
{
    const struct {
        const char *code;
        bool wellFormed;
    } cases[] = {
        {"RSSMRA80A01H501U", true},  {"RSSMRA80A01H501V", false}, // wrong check letter
        {"RSSMRA80Z01H501U", false},                               // no month Z
        {"RSSMRA80A32H501U", false}, {"RSSMRA80A01H501", false},   // day 32; 15 characters
        {"rssmra80a01h501u", false}, {"RSSMRA8OA01H501U", false},  // small letters; O for 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(TaxCode::isWellFormed(QString::fromLatin1(c.code)), c.wellFormed) << c.code;
}
