// The virtual clinic: the same seed gives the same figures, the limit is the best any
// policy can do, and a model flattened in the editor keeps patients in range worse.

#include "ClinicPolicies.h"
#include "LimitPolicy.h"
#include "SimulateCommand.h"
#include "VirtualPopulation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<const ServiceSnapshot> factory()
{
    static std::shared_ptr<const ServiceSnapshot> snapshot = [] {
        QString error;
        auto s = ServiceSnapshot::read(QString(), &error);
        EXPECT_TRUE(s) << error.toStdString();
        return s;
    }();
    return snapshot;
}

QJsonObject asJson(const QList<PolicyFigures> &figures)
{
    QJsonObject o;
    for (const PolicyFigures &f : figures)
        o[f.key] = f.toJson();
    return o;
}

const PolicyFigures &byKey(const QList<PolicyFigures> &figures, const char *key)
{
    for (const PolicyFigures &f : figures)
        if (f.key == QLatin1String(key))
            return f;
    static PolicyFigures none;
    ADD_FAILURE() << "no policy " << key;
    return none;
}

} // namespace

TEST(VirtualClinic, TheSameSeedGivesTheSameFiguresOnAnyNumberOfThreads)
{
    ClinicSettings settings;
    settings.patients = 12;
    settings.days = 120;
    settings.seed = 7;
    settings.threads = 1;
    const auto one = VirtualClinic(settings, clinicPolicies(factory())).run();
    settings.threads = 3;
    const auto three = VirtualClinic(settings, clinicPolicies(factory())).run();
    ASSERT_TRUE(one && three);
    EXPECT_EQ(QJsonDocument(asJson(*one)).toJson(), QJsonDocument(asJson(*three)).toJson());
    settings.seed = 8;
    const auto other = VirtualClinic(settings, clinicPolicies(factory())).run();
    ASSERT_TRUE(other);
    EXPECT_NE(QJsonDocument(asJson(*one)).toJson(), QJsonDocument(asJson(*other)).toJson());
}

TEST(VirtualClinic, ThePopulationHasEuropeanGenotypeFrequencies)
{
    const VirtualPopulation population(3);
    int carriers = 0, aa = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const PatientTraits t = population.patient(i);
        carriers += t.cyp2c9 != Cyp2c9::S11 ? 1 : 0;
        aa += t.vkorc1 == Vkorc1::AA ? 1 : 0;
        ASSERT_GE(t.age, VirtualPopulation::MinAge);
        ASSERT_LE(t.age, VirtualPopulation::MaxAge);
    }
    EXPECT_NEAR(double(carriers) / n, 1 - VirtualPopulation::share(Cyp2c9::S11), 0.025);
    EXPECT_NEAR(double(aa) / n, VirtualPopulation::share(Vkorc1::AA), 0.02);
}

TEST(VirtualClinic, TheLimitBeatsEveryPolicyAndAFlattenedModelDoesWorse)
{
    // A model whose dose-variation curve the editor flattened to nothing: Velk then only
    // ever proposes the smallest step.
    auto flat = std::make_shared<ServiceSnapshot>(*factory());
    ModelCurve &curve = flat->model.curve(ModelCurveId::DoseVariation);
    curve.y.fill(0);

    ClinicSettings settings;
    settings.patients = 48;
    settings.days = 240;
    settings.seed = 11;
    const auto figures = VirtualClinic(settings, clinicPolicies(factory(), flat)).run();
    ASSERT_TRUE(figures);
    const PolicyFigures &model = byKey(*figures, "model");
    const PolicyFigures &flattened = byKey(*figures, "compare");
    const PolicyFigures &rule = byKey(*figures, "simple_rule");
    const PolicyFigures &limit = byKey(*figures, "limit");
    EXPECT_GT(limit.ttr, model.ttr);
    EXPECT_GT(limit.ttr, rule.ttr);
    EXPECT_GT(limit.ttr, flattened.ttr);
    EXPECT_GT(limit.trueTtr, model.trueTtr);
    EXPECT_LT(flattened.ttr, model.ttr);
    EXPECT_LT(flattened.trueTtr, model.trueTtr);
    // Every control of the factory model had a proposal, and every policy saw patients.
    EXPECT_EQ(model.uncalculated, 0);
    EXPECT_GT(model.controlsPerPatientYear, 6);
    EXPECT_NEAR(limit.controlsPerPatientYear, 365.0 / LimitPolicy::Interval, 1.5);
}

TEST(SimulateCommand, PrintsTheFiguresOfEachPolicyAsJson)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int rc = runSimulateCommand({QStringLiteral("--patients"), QStringLiteral("6"), QStringLiteral("--days"),
                                       QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("2"),
                                       QStringLiteral("--missed-doses"), QStringLiteral("0.1"),
                                       QStringLiteral("--json")},
                                      o, e);
    ASSERT_EQ(rc, 0) << err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonObject policies = root.value(QStringLiteral("policies")).toObject();
    EXPECT_EQ(policies.keys(), (QStringList{QStringLiteral("limit"), QStringLiteral("model"),
                                            QStringLiteral("simple_rule")}));
    for (const QString &key : policies.keys())
        for (const char *field : {"ttr", "time_above_4_5", "time_below_1_5", "controls_per_patient_year",
                                  "days_to_stable"})
            EXPECT_TRUE(policies.value(key).toObject().contains(QLatin1String(field))) << key.toStdString() << field;
    EXPECT_TRUE(err.contains(QStringLiteral("pazienti virtuali: 6 di 6")));
}

TEST(SimulateCommand, RefusesWhatItCannotRun)
{
    const struct {
        QStringList args;
        int rc;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--patients"), QStringLiteral("0")}, 2, "--patients deve essere"},
        {{QStringLiteral("--missed-doses"), QStringLiteral("5")}, 2, "--missed-doses deve essere una quota"},
        {{QStringLiteral("--days"), QStringLiteral("un anno")}, 2, "--days deve essere"},
        {{QStringLiteral("--bogus")}, 2, "opzione sconosciuta"},
        {{QStringLiteral("--service"), QStringLiteral("/nonexistent/service.db")}, 1, "non leggibile"},
    };
    for (const auto &c : cases) {
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(runSimulateCommand(c.args, o, e), c.rc) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
}
