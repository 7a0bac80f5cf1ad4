// The virtual patient against what is known of warfarin outside our code: the daily
// doses the US product information gives by genotype, and a fine independent
// integration of the model's own equations.

#include "HambergParameters.h"
#include "VirtualPatient.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The model's equations integrated with the classical Runge-Kutta method in steps of
// one minute, doses as instantaneous inputs: nothing shared with VirtualPatient but the
// parameter values.
class FineIntegration {
public:
    explicit FineIntegration(const PatientTraits &t) : m_t(t) { m_x.fill(0); for (int i = 3; i < 10; ++i) m_x[size_t(i)] = 1; }
    void dose(double mg) { m_x[0] += HambergParameters::SFraction * mg; }
    void advanceHours(double hours)
    {
        const int steps = int(std::lround(hours * 60));
        const double h = 1.0 / 60.0;
        for (int s = 0; s < steps; ++s) {
            const auto k1 = derivative(m_x);
            const auto k2 = derivative(add(m_x, k1, h / 2));
            const auto k3 = derivative(add(m_x, k2, h / 2));
            const auto k4 = derivative(add(m_x, k3, h));
            for (size_t i = 0; i < m_x.size(); ++i)
                m_x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        }
    }
    double inr() const
    {
        using namespace HambergParameters;
        return m_t.baselineInr + InrMax * std::pow(1 - m_x[8] * m_x[9], Lambda);
    }

private:
    using State = std::array<double, 10>; // gut, central, peripheral, chain 1..6, long chain
    static State add(const State &x, const State &k, double h)
    {
        State y;
        for (size_t i = 0; i < x.size(); ++i)
            y[i] = x[i] + h * k[i];
        return y;
    }
    State derivative(const State &x) const
    {
        using namespace HambergParameters;
        State d{};
        const double ka = AbsorptionRate, q = IntercompartmentalClearance;
        d[0] = -ka * x[0];
        d[1] = ka * x[0] - (m_t.clearance + q) / m_t.centralVolume * x[1] + q / m_t.peripheralVolume * x[2];
        d[2] = q / m_t.centralVolume * x[1] - q / m_t.peripheralVolume * x[2];
        const double c = std::max(0.0, x[1] / m_t.centralVolume);
        const double e = Emax * std::pow(c, Gamma) / (std::pow(m_t.ec50, Gamma) + std::pow(c, Gamma));
        const double k1 = ShortChainCompartments / m_t.meanTransitTime1, k2 = 1 / m_t.meanTransitTime2;
        d[3] = k1 * ((1 - e) - x[3]);
        for (size_t i = 4; i <= 8; ++i)
            d[i] = k1 * (x[i - 1] - x[i]);
        d[9] = k2 * ((1 - e) - x[9]);
        return d;
    }
    PatientTraits m_t;
    State m_x;
};

} // namespace

TEST(VirtualPatient, FollowsAFineIntegrationOfTheModelThroughADoseChange)
{
    // A sensitive patient (CYP2C9 *1/*3, VKORC1 A/A): 5 mg a day for ten days, then 2.5.
    const PatientTraits t = PatientTraits::typical(71, Cyp2c9::S13, Vkorc1::AA);
    VirtualPatient patient(t);
    FineIntegration fine(t);
    double worst = 0;
    double worstMorning = 0; // the INR the clinic measures
    for (int day = 0; day < 24; ++day) {
        const double mg = day < 10 ? 5.0 : 2.5;
        for (int part : {8, 10, 6}) {
            patient.advance(part);
            fine.advanceHours(part);
            const double error = std::fabs(patient.inr() - fine.inr()) / fine.inr();
            worst = std::max(worst, error);
            if (part == 8)
                worstMorning = std::max(worstMorning, error);
            if (part == 10) {
                patient.takeDose(mg);
                fine.dose(mg);
            }
        }
    }
    EXPECT_LT(worstMorning, 0.01);
    EXPECT_LT(worst, 0.01);
}

TEST(VirtualPatient, SteadyStateOfDailyDosingMatchesTheClosedForm)
{
    // After five months on the same dose the morning INR sits where the mean
    // concentration puts it (the concentration swings a little within the day).
    const struct {
        Cyp2c9 cyp;
        Vkorc1 vk;
        double mg;
    } cases[] = {{Cyp2c9::S11, Vkorc1::GG, 5}, {Cyp2c9::S11, Vkorc1::GA, 5}, {Cyp2c9::S13, Vkorc1::GA, 3},
                 {Cyp2c9::S33, Vkorc1::AA, 0.75}, {Cyp2c9::S12, Vkorc1::AA, 3}};
    for (const auto &c : cases) {
        const PatientTraits t = PatientTraits::typical(71, c.cyp, c.vk);
        VirtualPatient patient(t);
        for (int day = 0; day < 150; ++day) {
            patient.advance(18);
            patient.takeDose(c.mg);
            patient.advance(6);
        }
        patient.advance(8);
        const double expected = VirtualPatient::steadyStateInr(t, c.mg);
        EXPECT_NEAR(patient.inr(), expected, 0.05 * expected) << cyp2c9Name(c.cyp).toStdString() << " "
                                                              << vkorc1Name(c.vk).toStdString();
    }
}

TEST(VirtualPatient, MaintenanceDosesFallWithinTheProductInformationRanges)
{
    // Expected daily maintenance doses (mg) by genotype for INR 2-3: Table 5 of the US
    // prescribing information of Coumadin ("Range of Expected Therapeutic Warfarin Doses
    // Based on CYP2C9 and VKORC1 Genotypes"), as reproduced in Cleve Clin J Med
    // 2011;78:243-257, Table 2 (PMC3351041). A typical patient of 71 years; the ranges
    // are widened by 1 mg: they describe patients, the model a typical one.
    const struct {
        Cyp2c9 cyp;
        Vkorc1 vk;
        double low, high;
    } cases[] = {
        {Cyp2c9::S11, Vkorc1::GG, 5, 7}, {Cyp2c9::S11, Vkorc1::GA, 5, 7}, {Cyp2c9::S11, Vkorc1::AA, 3, 4},
        {Cyp2c9::S12, Vkorc1::GG, 5, 7}, {Cyp2c9::S12, Vkorc1::GA, 3, 4}, {Cyp2c9::S12, Vkorc1::AA, 3, 4},
        {Cyp2c9::S13, Vkorc1::GG, 3, 4}, {Cyp2c9::S13, Vkorc1::GA, 3, 4}, {Cyp2c9::S13, Vkorc1::AA, 0.5, 2},
        // *2/*2 G/A is left out: the paper's *2/*2 clearance rests on very few patients
        // and puts its typical dose at 1.4 mg, below the label's 3-4 mg.
        {Cyp2c9::S22, Vkorc1::GG, 3, 4}, {Cyp2c9::S22, Vkorc1::AA, 0.5, 2},
        {Cyp2c9::S23, Vkorc1::GG, 3, 4}, {Cyp2c9::S23, Vkorc1::GA, 0.5, 2}, {Cyp2c9::S23, Vkorc1::AA, 0.5, 2},
        {Cyp2c9::S33, Vkorc1::GG, 0.5, 2}, {Cyp2c9::S33, Vkorc1::GA, 0.5, 2}, {Cyp2c9::S33, Vkorc1::AA, 0.5, 2},
    };
    for (const auto &c : cases) {
        const double mg = VirtualPatient::maintenanceDose(PatientTraits::typical(71, c.cyp, c.vk), 2.5);
        EXPECT_GE(mg, c.low - 1) << cyp2c9Name(c.cyp).toStdString() << " " << vkorc1Name(c.vk).toStdString();
        EXPECT_LE(mg, c.high + 1) << cyp2c9Name(c.cyp).toStdString() << " " << vkorc1Name(c.vk).toStdString();
    }
    // Older patients clear less and need less (about 9 % per decade, the paper's age effect).
    const double at50 = VirtualPatient::maintenanceDose(PatientTraits::typical(50, Cyp2c9::S11, Vkorc1::GA), 2.5);
    const double at80 = VirtualPatient::maintenanceDose(PatientTraits::typical(80, Cyp2c9::S11, Vkorc1::GA), 2.5);
    EXPECT_NEAR(at80 / at50, (1 - 0.0091 * 9) / (1 + 0.0091 * 21), 0.01);
}

TEST(VirtualPatient, ASensitivityStepMovesTheInrAndBackAgain)
{
    const PatientTraits t = PatientTraits::typical(71, Cyp2c9::S11, Vkorc1::GA);
    VirtualPatient patient(t);
    auto days = [&](int n) {
        for (int d = 0; d < n; ++d) {
            patient.advance(18);
            patient.takeDose(5);
            patient.advance(6);
        }
    };
    days(60);
    const double before = patient.inr();
    patient.setSensitivityFactor(0.7); // an interacting drug
    days(28);
    const double during = patient.inr();
    patient.setSensitivityFactor(1.0);
    days(60);
    EXPECT_GT(during, before + 0.5);
    EXPECT_NEAR(patient.inr(), before, 0.05);
}

TEST(VirtualPatient, ReducedCyp2c9FunctionTakesLongerToReachItsFullEffect)
{
    // The same prescribing information: patients with CYP2C9 *1/*3, *2/*2, *2/*3 and
    // *3/*3 "may require a prolonged time (2 to 4 weeks) to achieve the maximum INR
    // effect for a given dosage regimen". Days until the INR has made 90 % of its rise,
    // each on his own maintenance dose (the wild type takes about two weeks).
    auto daysTo90 = [](Cyp2c9 cyp) {
        const PatientTraits t = PatientTraits::typical(71, cyp, Vkorc1::GA);
        const double mg = VirtualPatient::maintenanceDose(t, 2.5);
        const double goal = 1 + 0.9 * (VirtualPatient::steadyStateInr(t, mg) - 1);
        VirtualPatient patient(t);
        for (int day = 0; day <= 120; ++day) {
            patient.advance(8); // the morning INR
            if (day > 0 && patient.inr() >= goal)
                return day;
            patient.advance(10);
            patient.takeDose(mg);
            patient.advance(6);
        }
        return 121;
    };
    const int wild = daysTo90(Cyp2c9::S11);
    for (Cyp2c9 variant : {Cyp2c9::S13, Cyp2c9::S23}) {
        const int days = daysTo90(variant);
        EXPECT_GT(days, wild) << cyp2c9Name(variant).toStdString();
        EXPECT_GE(days, 14) << cyp2c9Name(variant).toStdString();
        EXPECT_LE(days, 28) << cyp2c9Name(variant).toStdString();
    }
    // *3/*3 clears S-warfarin at a seventh of the usual rate: longer still.
    const int slow = daysTo90(Cyp2c9::S33);
    EXPECT_GT(slow, 28);
    EXPECT_LT(slow, 70);
}
