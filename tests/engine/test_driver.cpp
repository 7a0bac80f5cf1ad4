#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class FixedConfirmation : public ConfirmationDialog {
public:
    explicit FixedConfirmation(ConfirmationAnswer a) : answer(a) {}
    ConfirmationAnswer answer;
    ConfirmationAnswer confirm(const ConfirmationRequest &) override { return answer; }
};

using Choice = ConfirmationAnswer::Choice;

class DriverTest : public EngineTest {};

TEST_F(DriverTest, InputCheck)
{
    struct Case {
        const char *what;
        CalcInputs in;
        QList<PromptAnswer> answers;
        bool valid;
        InputField focus;
        const char *message; // the last message shown, or nullptr for none
    };
    auto with = [](CalcInputs in, QString CalcInputs::*field, const char *text) {
        in.*field = QString::fromUtf8(text);
        return in;
    };
    const CalcInputs ok = inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("2,6"));
    const Case cases[] = {
        {"target too low",
         with(ok, &CalcInputs::target, "1,4"),
         {},
         false,
         InputField::Target,
         "target INR  (1,4 )  fuori dal range previsto"},
        {"target too high",
         with(ok, &CalcInputs::target, "4.6"),
         {},
         false,
         InputField::Target,
         "target INR  (4,6 )  fuori dal range previsto"},
        {"no dose",
         with(ok, &CalcInputs::dose, ""),
         {},
         false,
         InputField::Dose,
         "dato dose settimanale corrente di farmaco assente o fuori range"},
        {"dose above 140",
         with(ok, &CalcInputs::dose, "141"),
         {},
         false,
         InputField::Dose,
         "dato dose settimanale corrente di farmaco assente o fuori range"},
        {"no previous INR, not ignored",
         with(ok, &CalcInputs::previous_inr, ""),
         {PromptAnswer::No},
         false,
         InputField::PreviousInr,
         "precedente inr assente o inattendibile. Ignorare tale dato?"},
        {"previous INR above 20, ignored",
         with(ok, &CalcInputs::previous_inr, "25"),
         {PromptAnswer::Yes},
         true,
         InputField::None,
         "precedente inr assente o inattendibile. Ignorare tale dato?"},
        {"no last INR",
         with(ok, &CalcInputs::last_inr, ""),
         {},
         false,
         InputField::LastInr,
         "ultimo valore INR assente o fuori range"},
        {"last INR above 20",
         with(ok, &CalcInputs::last_inr, "21"),
         {},
         false,
         InputField::LastInr,
         "ultimo valore INR assente o fuori range"},
        {"age out of range, not going on",
         with(ok, &CalcInputs::age, "7"),
         {PromptAnswer::No},
         false,
         InputField::Age,
         "Età non indicata o fuori range. Proseguire comunque?"},
        {"all good", ok, {}, true, InputField::None, nullptr},
    };
    for (const Case &c : cases) {
        prompter = ScriptedPrompter();
        for (PromptAnswer a : c.answers)
            prompter.answer(a);
        state = CalcState();
        const BrainOutcome out = engine().brain(c.in);
        EXPECT_EQ(out.check.valid, c.valid) << c.what;
        EXPECT_EQ(out.check.focus, c.focus) << c.what;
        EXPECT_EQ(prompter.pending(), 0) << c.what;
        if (c.message) {
            ASSERT_FALSE(prompter.messages().isEmpty()) << c.what;
            EXPECT_EQ(prompter.messages().first().text, QString::fromUtf8(c.message)) << c.what;
        }
        EXPECT_EQ(out.report_ready, c.valid) << c.what;
    }
}

TEST_F(DriverTest, InputCheckFillsWhatWasLeftOut)
{
    // No previous INR, ignored: it becomes the last one, and its box shows it.
    prompter.answer(PromptAnswer::Yes);
    BrainOutcome out = engine().brain(inputs(QStringLiteral("35"), {}, QStringLiteral("2,6")));
    EXPECT_FLOAT_EQ(state.previous_inr, 2.6f);
    EXPECT_EQ(out.check.previous_inr_text, QStringLiteral("2,6"));

    // No age, go on: 50. Age 7, go on: 7 as typed.
    prompter.answer(PromptAnswer::Yes);
    engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("2,6"), {}));
    EXPECT_FLOAT_EQ(state.age, 50);
    prompter.answer(PromptAnswer::Yes);
    engine().brain(
        inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("2,6"), QStringLiteral("7")));
    EXPECT_FLOAT_EQ(state.age, 7);

    // The dose box is the only source of the dose: emptied, it never brings back the
    // dose of an earlier calculation (the dose-entry window writes into the box).
    state.current_dose = 30;
    out = engine().brain(inputs({}, QStringLiteral("2,4"), QStringLiteral("2,6")));
    EXPECT_FALSE(out.check.valid);
    EXPECT_EQ(out.check.focus, InputField::Dose);

    // A free calculation takes its range from the target.
    engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("2,6"),
                          QStringLiteral("60"), QStringLiteral("3,5")));
    EXPECT_FLOAT_EQ(state.range_min, 3.0f);
    EXPECT_FLOAT_EQ(state.range_max, 4.0f);
}

TEST_F(DriverTest, VitaminKAndSuspensionFlags)
{
    struct Case {
        const char *previous;
        const char *last;
        bool vitk;
        int days;
        bool veryHigh;
    };
    const Case cases[] = {
        {"5", "5", true, 1, false},      {"7,5", "7,5", true, 2, false},
        {"9", "9", true, 2, true},       {"4", "4", false, 1, false}, // above max + 0.5, no favourable trend
        {"4,5", "4", false, 0, false},                                // coming down: favourable
        {"3,4", "3,4", false, 0, false},
    };
    for (const Case &c : cases) {
        state = CalcState();
        engine().brain(
            inputs(QStringLiteral("35"), QString::fromUtf8(c.previous), QString::fromUtf8(c.last)));
        EXPECT_EQ(state.vitk_alert, c.vitk) << c.last;
        EXPECT_EQ(state.suspension_days, c.days) << c.last;
        EXPECT_EQ(state.very_high_inr, c.veryHigh) << c.last;
    }
}

TEST_F(DriverTest, MinimumStepAppliesToTheComputedVariationOnly)
{
    config.confirmCalculation = true;

    // Acenocoumarol at 4 mg/week out of range: the computed +0.5 becomes +1.25.
    state.drug = DrugKind::Acenocoumarol;
    BrainOutcome out =
        engine().brain(inputs(QStringLiteral("4"), QStringLiteral("1,8"), QStringLiteral("1,8")));
    EXPECT_FLOAT_EQ(state.variation, 0.5f);
    // 5.25 mg/week goes to the tables at one decimal, 5.3, which the half-milligram
    // rounding of a low acenocoumarol dose gives as 5.5; so says the status line.
    EXPECT_EQ(out.status_line, QStringLiteral("nuova dose > 5,5 (1,5 mg)"));

    // A variation the doctor types stands as typed.
    FixedConfirmation typed({Choice::UserVariation, 0.5f, false});
    confirmation = &typed;
    state = CalcState();
    out = engine().brain(inputs(QStringLiteral("35"), QStringLiteral("1,8"), QStringLiteral("1,8")));
    EXPECT_FLOAT_EQ(state.variation, 0.5f);
    // Not below the minimum step, but the tablets cannot give 35.5: the week stays 35.
    EXPECT_EQ(out.status_line, QStringLiteral("terapia invariata"));
}

TEST_F(DriverTest, WeeklyDoseNeverGoesBelowZero)
{
    // 1 mg/week of acenocoumarol, INR high: -0.5, then the ±1.25 minimum.
    state.drug = DrugKind::Acenocoumarol;
    const BrainOutcome out =
        engine().brain(inputs(QStringLiteral("1"), QStringLiteral("3,4"), QStringLiteral("3,4")));
    EXPECT_TRUE(out.report_ready);
    EXPECT_FLOAT_EQ(state.new_dose, 0);
    for (const ScheduleLine &line : report().schedule)
        EXPECT_EQ(line.code, QStringLiteral("0")) << "a weekly dose of 0 is no tablet on any day";
}

TEST_F(DriverTest, QuarterQuestionForSmallDosesWithoutQuarters)
{
    config.confirmCalculation = true;
    struct Case {
        float typed;
        bool asked;
    };
    const Case cases[] = {{-2.5f, true}, {-2.0f, false}}; // new dose 10, then 10.5
    for (const Case &c : cases) {
        FixedConfirmation typed({Choice::UserVariation, c.typed, false});
        confirmation = &typed;
        state = CalcState();
        prompter = ScriptedPrompter();
        if (c.asked)
            prompter.answer(PromptAnswer::Yes);
        CalcInputs in = inputs(QStringLiteral("12,5"), QStringLiteral("2,4"), QStringLiteral("2,6"));
        in.no_quarters = true;
        const BrainOutcome out = engine().brain(in); // an unexpected question throws
        EXPECT_EQ(prompter.pending(), 0);
        EXPECT_EQ(out.no_quarters_unchecked, c.asked);
        EXPECT_EQ(state.no_quarters, !c.asked);
        if (c.asked) {
            EXPECT_EQ(prompter.messages().first().buttons, PromptButtons::YesNo);
            EXPECT_TRUE(prompter.messages().first().text.startsWith(QStringLiteral(
                "Attenzione: per dosaggi di questa entità Velk raccomanda di utilizzare il quarto "
                "di compressa")));
        }
    }
}

TEST_F(DriverTest, RefusedCalculationLeavesNoReport)
{
    config.confirmCalculation = true;
    FixedConfirmation refuse({Choice::Cancel, 0, false});
    confirmation = &refuse;
    const BrainOutcome out =
        engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8")));
    EXPECT_TRUE(out.check.valid);
    EXPECT_TRUE(state.cancelled);
    EXPECT_FALSE(out.report_ready);
    EXPECT_TRUE(report().body.isEmpty());
}

// A manual distribution window that sets one tablet a day for a week.
class OneTabletADay : public ManualDistributionDialog {
public:
    std::optional<ManualDistributionRequest> shown;
    ManualDistributionAnswer distribute(const ManualDistributionRequest &request) override
    {
        shown = request;
        return {ManualDistributionAnswer::Outcome::Proceed, QStringLiteral("u|u|u|u|u|u|m"), 32.5f, 7,
                request.start_date.addDays(7)};
    }
};

TEST_F(DriverTest, NothingOfOneCalculationReachesTheNext)
{
    config.confirmCalculation = true;
    FixedConfirmation manualChoice({Choice::Manual, 0, false});
    OneTabletADay window;
    confirmation = &manualChoice;
    manual = &window;
    BrainOutcome out =
        engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8")));
    ASSERT_TRUE(out.report_ready);
    ASSERT_TRUE(window.shown);
    // the window is offered the first week of the row the tables would use, after
    // the suspension day
    EXPECT_EQ(window.shown->proposed_pattern.split(QLatin1Char('|')).first(), QStringLiteral("n"));
    EXPECT_EQ(state.week_pattern, QStringLiteral("u|u|u|u|u|u|m"));
    EXPECT_EQ(report().schedule.size(), 7);
    EXPECT_EQ(report().schedule.last().text, QStringLiteral("mezza comp."));

    FixedConfirmation typed({Choice::UserVariation, -5, false});
    confirmation = &typed;
    engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8")));
    EXPECT_FLOAT_EQ(state.user_adjustment, -1.25f);

    FixedConfirmation accept({Choice::Accept, 0, false});
    confirmation = &accept;
    out = engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8")));
    EXPECT_TRUE(out.report_ready);
    EXPECT_FALSE(state.manual_distribution);
    EXPECT_TRUE(state.week_pattern.isEmpty());
    EXPECT_FLOAT_EQ(state.user_adjustment, 0);
    EXPECT_EQ(report().tableName, QStringLiteral("tb_w5_vhigh"));

    // The main window's reset forgets the loaded patient's stored dose.
    state.stored_dose = 20;
    state.reset(today, false, 0);
    EXPECT_FLOAT_EQ(state.stored_dose, 0);
}

} // namespace

#include "ConfirmationLogic.h"

namespace {

TEST(ConfirmationLogic, ArrowsStayWithinTheDoseAndTheCeiling)
{
    struct Case {
        float value;
        float current;
        DrugKind drug;
        bool up;
        float expected;
    };
    const Case cases[] = {
        {-3, 2, DrugKind::Warfarin, false, -2}, // not below minus the current dose
        {0, 35, DrugKind::Warfarin, false, -1.25f},  {0, 35, DrugKind::Acenocoumarol, true, 1},
        {4, 137.5f, DrugKind::Warfarin, true, 2.5f}, // 140 at most
        {1, 111, DrugKind::Acenocoumarol, true, 1},  // 112 at most
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(confirmationArrow(c.value, c.current, c.drug, c.up), c.expected)
            << c.value << " " << c.current;
}

TEST(ConfirmationLogic, ProposalText)
{
    EXPECT_EQ(confirmationProposalText(1.25f, 35),
              QStringLiteral("Velk propone un incremento della dose settimanale nella misura di 1,25"));
    EXPECT_EQ(confirmationProposalText(-3.75f, 35),
              QStringLiteral("Velk propone una riduzione della dose settimanale nella misura di -3,75"));
    EXPECT_EQ(confirmationProposalText(0, 32.5f),
              QStringLiteral("Velk propone di lasciare invariata la dose  (32,5)"));
}

} // namespace
