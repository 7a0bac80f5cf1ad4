#include "DoseRounding.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    float dose;
    float expected;
};

TEST(DoseRounding, WarfarinWithQuarters)
{
    // The threshold is 0.6 of a quarter, not one half.
    const Case cases[] = {
        {31.0f, 31.25f},  // 24.8 quarters
        {30.7f, 30.0f},   // 24.56
        {30.75f, 31.25f}, // 24.6
        {3.25f, 3.75f},   // 2.6 exactly: up, not lost to single precision
        {3.2f, 2.5f},     // 2.56
        {0.625f, 1.25f},   {0.62f, 0},       {0, 0}, {-9.87f, -10.0f}, // the magnitude is rounded
        {-3.847f, -3.75f}, {140.0f, 140.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(arrotonda_dose(c.dose, DrugKind::Warfarin, 0), c.expected) << c.dose;
}

TEST(DoseRounding, WarfarinWithoutQuarters)
{
    const Case cases[] = {
        {31.0f, 30.0f},  // remainder 1.0
        {31.25f, 32.5f}, // remainder 1.25
        {1.25f, 2.5f},   {1.2f, 0}, {-3.8f, -5.0f}, {-3.7f, -2.5f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(arrotonda_dose_senza_quarti(c.dose, DrugKind::Warfarin, 0), c.expected) << c.dose;
}

TEST(DoseRounding, Acenocoumarol)
{
    struct AceCase {
        float stored;
        float dose;
        float expected;
    };
    const AceCase cases[] = {
        // a patient on a low stored dose (or none loaded) goes by half mg
        {6, 0.9f, 0.5f},
        {6, 5.9f, 5.5f},
        {0, 5.2f, 5.0f},
        {0, -1.3f, -1.5f},
        // otherwise by whole mg, the magnitude rounded
        {20, 0.9f, 1.0f},
        {20, -2.3f, -2.0f},
        {20, -2.7f, -3.0f},
        {20, 2.5f, 3.0f},
    };
    for (const AceCase &c : cases) {
        EXPECT_FLOAT_EQ(arrotonda_dose(c.dose, DrugKind::Acenocoumarol, c.stored), c.expected)
            << c.stored << " " << c.dose;
        // "without quarters" does not change acenocoumarol
        EXPECT_FLOAT_EQ(arrotonda_dose_senza_quarti(c.dose, DrugKind::Acenocoumarol, c.stored), c.expected);
    }
}

} // namespace
