#include "DoseModel.h"
#include "EngineFixture.h"
#include "Interpolation.h"
#include "ServiceDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Points (0,0) (1,10) (2,20) (2,50) (4,70) (5,100): a vertical step at x = 2.
float step(double x, int n = 6)
{
    return interpola(n, x, 0, 0, 1, 10, 2, 20, 2, 50, 4, 70, 5, 100);
}

struct Case {
    const char *what;
    int n;
    double x;
    float expected;
};

TEST(Interpolation, FollowsTheSegmentsAndStaysFlatOutside)
{
    const Case cases[] = {
        {"below the first point", 6, -3, 0},
        {"at the first point", 6, 0, 0},
        {"inside the first segment", 6, 0.5, 5},
        {"at an interior point: that point's ordinate", 6, 1, 10},
        {"at the left of a vertical step: towards the lower ordinate", 6, 2, 20},
        {"just below the step", 6, 1.999, 19.99f},
        {"just above the step: from the upper ordinate", 6, 2.5, 55},
        {"at the last point, through the last segment", 6, 5, 100},
        {"beyond the last point", 6, 9, 100},
        {"three points: beyond the third is its ordinate", 3, 3, 20},
        {"three points: inside them as usual", 3, 1.5, 15},
        {"two points", 2, 7, 10},
        {"n out of range gives y0", 7, 3, 0},
        {"n of 1 gives y0", 1, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(step(c.x, c.n), c.expected) << c.what;
}

TEST(Interpolation, ResultIsTheNearestSinglePrecisionValue)
{
    // 1/3 comes back as the float nearest to it, not the double.
    const float third = interpola(6, 1, 0, 0, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1);
    EXPECT_EQ(third, 1.0f / 3.0f);
    EXPECT_NE(double(third), 1.0 / 3.0);
}

TEST(Interpolation, OutOfOrderAbscissaeNeverDivideByZero)
{
    // x1 below x0: a hand-edited table. The value is finite.
    const float v = interpola(6, 0.5, 1, 10, 0, 20, 2, 30, 3, 40, 4, 50, 5, 60);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(DoseModel, FactoryCurveOneIsOnThePercentScale)
{
    const DoseModel model = factoryModel();
    const ModelCurve &c = model.curve(ModelCurveId::DoseVariation);
    EXPECT_FLOAT_EQ(c.at(0), 0);
    EXPECT_FLOAT_EQ(c.at(40), 5.88f);  // INR 3.5 or 1.5 at target 2.5
    EXPECT_FLOAT_EQ(c.at(100), 12.5f); // INR 5 at target 2.5
    EXPECT_FLOAT_EQ(c.at(250), 25);    // flat beyond 200 %
}

TEST(DoseModel, LoadsFromTheServiceDatabase)
{
    QString error;
    auto service = ServiceDb::create(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(service) << error.toStdString();
    DoseModel model;
    ASSERT_TRUE(model.carica_modello(service->db(), &error)) << error.toStdString();
    const DoseModel expected = factoryModel();
    for (int id = 1; id <= DoseModel::CurveCount; ++id) {
        EXPECT_EQ(model.curve(ModelCurveId(id)).x, expected.curve(ModelCurveId(id)).x) << id;
        EXPECT_EQ(model.curve(ModelCurveId(id)).y, expected.curve(ModelCurveId(id)).y) << id;
    }

    // The factory copy holds curves 1 to 5 only.
    DoseModel defaults;
    EXPECT_TRUE(defaults.loadCurves(service->db(), QStringLiteral("mod_default"), 1, 5, &error));
    EXPECT_FALSE(defaults.loadCurves(service->db(), QStringLiteral("mod_default"), 6, 7, &error));
}

TEST(DoseModel, MissingCurveIsAnErrorAndLeavesTheModelAsItWas)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(service);
    QSqlQuery(service->db()).exec(QStringLiteral("DELETE FROM modello WHERE numero = 4"));
    DoseModel model = flatModel(7);
    QString error;
    EXPECT_FALSE(model.carica_modello(service->db(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FLOAT_EQ(model.curve(ModelCurveId::DoseVariation).at(50), 7);
}

} // namespace
