#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

class DoseVariationTest : public EngineTest {
protected:
    float varcalc(DrugKind drug, float d, float p, float L, float T = 2.5f, float age = 60,
                  bool noQuarters = false)
    {
        state.drug = drug;
        state.no_quarters = noQuarters;
        state.range_min = state.range_max = 0;
        state.min_variation = drug == DrugKind::Acenocoumarol ? 1.0f : (noQuarters ? 2.5f : 1.25f);
        return engine().VARCALC(d, p, L, T, age);
    }

    // A model whose dose-variation curve is `percent` everywhere and whose multipliers
    // are all 1: the variation before the rounding steps is ±percent % of the dose.
    void useFlatModel(double percent)
    {
        model = flatModel(1);
        model.curve(ModelCurveId::DoseVariation).y = {percent, percent, percent, percent, percent, percent};
    }
};

TEST_F(DoseVariationTest, ExplainsAFullCaseWordForWord)
{
    const float v = varcalc(DrugKind::Warfarin, 35, 2.4f, 3.8f, 2.5f, 72);
    const QString expected =
        QStringLiteral("L'ultimo INR è fuori dal range desiderato, con scostamento dal target di  1,3") +
        CRLF + QStringLiteral("Parametri considerati:") + CRLF +
        QStringLiteral("ultimi 2 valori INR: [2,4] -> [3,8]  dose corrente: 35 età: 72 target: 2,5") + CRLF +
        QStringLiteral("variazione di dose ipotizzata ad inizio calcolo: 2,729 mg/settimana") + CRLF +
        QStringLiteral("per effetto de coefficiente limitazione per alte dosi abbiamo una riduzione della  "
                       "variazione a :2,73") +
        CRLF + QStringLiteral("il moltiplicatore legato allo scarto tra gli ultimi 2 valori INR vale 1,41") +
        CRLF + QStringLiteral("il coefficiente per età (72) è pari a: 1,272") + CRLF +
        QStringLiteral("ma viene annullato causa valore INR fuori range. ") + CRLF +
        QStringLiteral("La variazione di dose calcolata vale: -3,85") + CRLF +
        QStringLiteral("La dose calcolata è 31,15 mg/settimana -salvo arrotondamento-") + CRLF;
    EXPECT_EQ(state.explanation.toStdString(), expected.toStdString());
    EXPECT_NEAR(v, -3.847f, 0.001f);
    EXPECT_FALSE(state.in_range);
    EXPECT_FALSE(state.favourable_trend);
    EXPECT_EQ(state.stability, 3);
    EXPECT_FLOAT_EQ(state.range_min, 2.0f);
    EXPECT_FLOAT_EQ(state.range_max, 3.0f);
}

TEST_F(DoseVariationTest, DecimalPointModeWritesPoints)
{
    config.decimalSeparator = QLatin1Char('.');
    varcalc(DrugKind::Warfarin, 35, 2.4f, 3.8f, 2.5f, 72);
    EXPECT_TRUE(state.explanation.contains(QStringLiteral("ultimi 2 valori INR: [2.4] -> [3.8]")));
    EXPECT_TRUE(state.explanation.contains(QStringLiteral("vale: -3.85")));
}

TEST_F(DoseVariationTest, DistanceIsTakenInSinglePrecisionPercent)
{
    // 100 * |3.8 - 2.5| / 2.5 is 52 in single precision (51.99... in double): the
    // curve is read at 52 and so at its own point, 7.796.
    model = flatModel(1);
    model.curve(ModelCurveId::DoseVariation).x = {0, 51, 52, 53, 54, 55};
    model.curve(ModelCurveId::DoseVariation).y = {0, 10, 20, 30, 40, 50};
    const float v = varcalc(DrugKind::Warfarin, 40, 3.8f, 3.8f);
    EXPECT_FLOAT_EQ(v, -8.0f); // 20 % of 40
}

struct StepCase {
    const char *what;
    DrugKind drug;
    bool noQuarters;
    float dose;
    float last;
    double percent; // the curve's constant: the variation before rounding is ±percent % of the dose
    float expected;
    const char *sentence; // a sentence the explanation must hold, or nullptr
};

TEST_F(DoseVariationTest, RoundingStepsMinimumsAndCeilings)
{
    const DrugKind W = DrugKind::Warfarin;
    const DrugKind A = DrugKind::Acenocoumarol;
    const StepCase cases[] = {
        {"warfarin in range, +0.6: floor(0.48 + 0.5) = 0", W, false, 40, 2.3f, 1.5, 0, nullptr},
        {"warfarin in range, -0.7: floor(-0.56 + 0.5) = -1", W, false, 40, 2.7f, 1.75, -1.25f, nullptr},
        {"warfarin in range without quarters goes by 2.5", W, true, 40, 2.3f, 5, 2.5f, nullptr},
        {"no quarters, out of range, -1 on 40: raised to -2.5, then doubled", W, true, 40, 3.2f, 2.5, -5,
         "l'INR è fuori range: la variazione viene arrotondata in alto a -5"},
        {"no quarters, out of range, -3 on 40: doubled to -5", W, true, 40, 3.2f, 7.5, -5, nullptr},
        {"out of range, +0.5 on 40: minimum 1.25, then doubled", W, false, 40, 1.8f, 1.25, 2.5f,
         "Essendo l'INR fuori range la variazione viene comunque portata al minimo utile: 1,25"},
        {"out of range, 0 stays 0 but both sentences are written", W, false, 40, 3.2f, 0, 0,
         "la variazione viene arrotondata in alto a 0"},
        {"out of range on a small dose: no doubling (q >= 15)", W, false, 5, 1.8f, 10, 1.25f, nullptr},
        {"warfarin ceiling: 138 + 5 stops at 140", W, false, 138, 1.8f, 500.0 / 138, 2,
         "Il dosaggio teoricamente richiesto eccede i limiti del programma "},
        {"acenocoumarol ceiling: 110 + 5 stops at 112", A, false, 110, 1.8f, 500.0 / 110, 2,
         "Il dosaggio teoricamente richiesto eccede i limiti del programma "},
        {"acenocoumarol at 4 mg: exactly +0.5", A, false, 4, 1.8f, 50, 0.5f, nullptr},
        {"acenocoumarol at 4 mg: exactly -0.5", A, false, 4, 3.4f, 3, -0.5f, nullptr},
        {"acenocoumarol in range, 0.4: dose kept", A, false, 20, 2.3f, 2, 0,
         "Trovandosi l'INR nel range ed essendo la variazione prevista alquanto contenuta (0,4),\r\n"
         "- in termini percentuali (2,0%)- ,\r\n"
         "al fine di favorire la compliance, si ritiene utile mantenere la dose precedente\r\n"},
        {"acenocoumarol in range, 0.6 on 20 (3 %): dose kept", A, false, 20, 2.3f, 3, 0, "(3,0%)"},
        {"acenocoumarol in range, 1.2 on 20 (6 %): kept as computed", A, false, 20, 2.3f, 6, 1.2f, nullptr},
    };
    for (const StepCase &c : cases) {
        useFlatModel(c.percent);
        const float v = varcalc(c.drug, c.dose, c.last, c.last, 2.5f, 60, c.noQuarters);
        EXPECT_NEAR(v, c.expected, 1e-5) << c.what;
        EXPECT_EQ(state.unchanged, c.expected == 0) << c.what;
        if (c.sentence) {
            EXPECT_TRUE(state.explanation.contains(QString::fromUtf8(c.sentence)))
                << c.what << "\n"
                << state.explanation.toStdString();
        }
    }
}

TEST_F(DoseVariationTest, NoDoseLineWhenTheInrIsOnTarget)
{
    const float v = varcalc(DrugKind::Warfarin, 35, 2.5f, 2.5f);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(state.unchanged);
    EXPECT_TRUE(state.in_range);
    EXPECT_FALSE(state.explanation.contains(QStringLiteral("La dose calcolata è")));
    EXPECT_TRUE(state.explanation.startsWith(
        QStringLiteral("L'attuale INR è nel range desiderato, con scostamento dal target di  0,0\r\n")));
}

TEST_F(DoseVariationTest, AWholeDoseKeepsTheFormatOfItsPattern)
{
    // Acenocoumarol 3.5 mg/week with a low INR: half a milligram more, 4 mg/week, written
    // in the "##.##" pattern of the explanation (the separator stays for a whole number).
    const float v = varcalc(DrugKind::Acenocoumarol, 3.5f, 1.8f, 1.8f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_TRUE(state.explanation.contains(QStringLiteral("La dose calcolata è 4, mg/settimana -salvo arrotondamento-")))
        << state.explanation.toStdString();
}

TEST_F(DoseVariationTest, TrendAndStability)
{
    struct Case {
        float previous;
        float last;
        bool favourable;
        int stability;
    };
    const Case cases[] = {
        {4.0f, 3.5f, true, 2},  // both above, coming down
        {1.5f, 1.8f, true, 1},  // both below, coming up
        {3.5f, 4.0f, false, 2}, // both above, going up
        {2.0f, 3.1f, false, 3}, // opposite sides; swing 1.1
        {2.5f, 3.5f, false, 2}, // previous on target: no trend; swing exactly 1
        {2.5f, 3.0f, false, 2}, // swing exactly 0.5
        {2.6f, 3.0f, false, 1}, // swing 0.4
    };
    for (const Case &c : cases) {
        varcalc(DrugKind::Warfarin, 35, c.previous, c.last);
        EXPECT_EQ(state.favourable_trend, c.favourable) << c.previous << " -> " << c.last;
        EXPECT_EQ(state.stability, c.stability) << c.previous << " -> " << c.last;
        EXPECT_EQ(state.explanation.contains(QStringLiteral("tendenza favorevole.")), c.favourable);
    }
    varcalc(DrugKind::Warfarin, 35, 4.0f, 3.5f);
    EXPECT_TRUE(state.explanation.contains(
        QStringLiteral("La variazione della dose verrà quindi contenuta (moltiplicatore:0,87)\r\n")));
}

TEST_F(DoseVariationTest, NoQuartersIsTheFirstSentence)
{
    varcalc(DrugKind::Warfarin, 35, 2.4f, 3.8f, 2.5f, 60, true);
    EXPECT_TRUE(state.explanation.startsWith(
        QStringLiteral("E' stato richiesto di non utilizzare quarti di compressa di warfarin.\r\n")));
}

TEST_F(DoseVariationTest, AFailureCancelsTheCalculation)
{
    struct Case {
        float dose;
        float target;
        const char *step;
    };
    const Case cases[] = {{35, 0, "5"}, {0, 2.5f, "10"}};
    for (const Case &c : cases) {
        state.cancelled = false;
        state.unchanged = false;
        const int before = int(prompter.messages().size());
        const float v = varcalc(DrugKind::Warfarin, c.dose, 2.4f, 3.8f, c.target);
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(state.cancelled) << "a failed variation must not go on as an unchanged dose";
        ASSERT_EQ(int(prompter.messages().size()), before + 1);
        const QString expected =
            QStringLiteral("Divisione per zero Routine VARCALC codice interno da comunicare "
                           "al supporto: ") +
            QString::fromLatin1(c.step);
        EXPECT_EQ(prompter.messages().last().text, expected);
    }
}

// A confirmation window that answers as told and remembers what it was shown.
class FixedConfirmation : public ConfirmationDialog {
public:
    ConfirmationAnswer answer;
    std::optional<ConfirmationRequest> shown;
    ConfirmationAnswer confirm(const ConfirmationRequest &request) override
    {
        shown = request;
        return answer;
    }
};

TEST_F(DoseVariationTest, ConfirmationWindowChoices)
{
    using Choice = ConfirmationAnswer::Choice;
    struct Case {
        Choice choice;
        float edited;
        float expected;
        bool cancelled;
        bool manual;
        float adjustment;
    };
    // The computed -3.847 is offered rounded to the tablets: -3.75.
    const Case cases[] = {
        {Choice::Accept, 0, -3.75f, false, false, 0},  {Choice::UserVariation, -5, -5, false, false, -1.25f},
        {Choice::KeepPrevious, 0, 0, false, false, 0}, {Choice::Cancel, 0, 0, true, false, 0},
        {Choice::Manual, 0, -3.75f, false, true, 0},
    };
    config.confirmCalculation = true;
    for (const Case &c : cases) {
        FixedConfirmation window;
        window.answer = {c.choice, c.edited, false};
        confirmation = &window;
        state.cancelled = false;
        state.unchanged = true;
        state.current_dose = 35; // as the input check leaves it
        const float v = varcalc(DrugKind::Warfarin, 35, 2.4f, 3.8f, 2.5f, 72);
        ASSERT_TRUE(window.shown);
        EXPECT_FLOAT_EQ(window.shown->variation, -3.75f);
        EXPECT_FLOAT_EQ(v, c.expected) << int(c.choice);
        EXPECT_EQ(state.cancelled, c.cancelled);
        EXPECT_EQ(state.manual_distribution, c.manual);
        EXPECT_FLOAT_EQ(state.user_adjustment, c.adjustment);
        // a cancelled calculation leaves `unchanged` as it was
        EXPECT_EQ(state.unchanged, c.cancelled ? true : c.expected == 0);
    }
}

} // namespace
