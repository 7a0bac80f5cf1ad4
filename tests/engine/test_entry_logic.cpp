#include "DoseEntry.h"
#include "EngineFixture.h"
#include "ManualWeek.h"

#include <gtest/gtest.h>

namespace {

TEST(DoseEntry, WeeklyDoseOfTheRowsChosen)
{
    using A = DoseEntry::Average;
    struct Case {
        const char *what;
        DrugKind drug;
        std::array<int, 7> rows; // Sunday first
        A average;
        float dose;
    };
    const Case cases[] = {
        {"one tablet a day", DrugKind::Warfarin, {8, 8, 8, 8, 8, 8, 8}, A::Week, 35},
        {"a mixed week", DrugKind::Warfarin, {6, 8, 10, 8, 9, 12, 4}, A::Week, 33.75f},
        {"mean of Sunday 1.5 and Monday 1",
         DrugKind::Warfarin,
         {6, 8, 12, 12, 12, 12, 12},
         A::FirstTwoDays,
         43.75f},
        {"three tablets, every day", DrugKind::Warfarin, {0, 0, 0, 0, 0, 0, 0}, A::Week, 105},
        {"acenocoumarol 4 mg a day", DrugKind::Acenocoumarol, {8, 8, 8, 8, 8, 8, 8}, A::Week, 28},
        {"acenocoumarol mixed", DrugKind::Acenocoumarol, {8, 9, 9, 12, 0, 11, 10}, A::Week, 25},
        {"acenocoumarol 4, 3, 3 averaged",
         DrugKind::Acenocoumarol,
         {8, 9, 9, 8, 8, 8, 8},
         A::FirstThreeDays,
         23},
        {"acenocoumarol 4, 3 averaged: 24.5",
         DrugKind::Acenocoumarol,
         {8, 9, 0, 0, 0, 0, 0},
         A::FirstTwoDays,
         25},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(DoseEntry::weeklyDose(c.drug, c.rows, c.average), c.dose) << c.what;
}

TEST(DoseEntry, QuarterRowsOnlyWhereAllowed)
{
    for (int row = 0; row < DoseEntry::RowCount; ++row) {
        EXPECT_EQ(DoseEntry::rowAllowed(DrugKind::Warfarin, true, row), row % 2 == 0) << row;
        EXPECT_TRUE(DoseEntry::rowAllowed(DrugKind::Warfarin, false, row));
        EXPECT_TRUE(DoseEntry::rowAllowed(DrugKind::Acenocoumarol, true, row));
    }
}

TEST(ManualWeek, PatternsAndTheirWeeklyDose)
{
    struct Case {
        DrugKind drug;
        const char *pattern;
        float dose;
    };
    const Case cases[] = {
        {DrugKind::Warfarin, "u|qu|um|n|d|o|m", 51.25f},
        {DrugKind::Warfarin, "k3|n|u|u|m|u|u", 22.5f},
        {DrugKind::Warfarin, "a|u|um", 42.5f}, // 4 x 1 + 3 x 1.5 tablets
        {DrugKind::Warfarin, "b|u|um|m", 35},  // 3 x 1 + 2 x 1.5 + 2 x 0.5 tablets
        {DrugKind::Acenocoumarol, "4|3|3|0|16|k10|1", 27},
        {DrugKind::Acenocoumarol, "a|4|3", 25},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        const ManualWeek::Week week = ManualWeek::parse(pattern);
        EXPECT_EQ(ManualWeek::pattern(c.drug, week), pattern); // read and written back unchanged
        EXPECT_FLOAT_EQ(ManualWeek::weeklyDose(c.drug, week), c.dose) << c.pattern;
    }
}

TEST(ManualWeek, ReadingAProposal)
{
    const ManualWeek::Week w = ManualWeek::parse(QStringLiteral("k2|n|u|u|m|u|u|d|d"));
    EXPECT_EQ(w.period, 0);
    const int rows[] = {0, 0, 4, 4, 2, 4, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.days[i].row, rows[i]) << i;
    EXPECT_EQ(w.days[0].drops, 2);
    EXPECT_EQ(ManualWeek::pattern(DrugKind::Warfarin, w), QStringLiteral("k2|n|u|u|m|u|u"));
    // reversed spellings, numbers and the unknown
    EXPECT_EQ(ManualWeek::rowOfCode(QStringLiteral("mu")), 6);
    EXPECT_EQ(ManualWeek::rowOfCode(QStringLiteral("12")), 12);
    EXPECT_EQ(ManualWeek::rowOfCode(QStringLiteral("x")), 0);
    EXPECT_EQ(ManualWeek::rowOfCode(QStringLiteral("17")), 0);
    // a short pattern leaves the missing days suspended
    EXPECT_EQ(ManualWeek::pattern(DrugKind::Warfarin, ManualWeek::parse(QStringLiteral("u|u"))),
              QStringLiteral("u|u|n|n|n|n|n"));
}

TEST(ManualWeek, ControlDayLimits)
{
    const QDate start(2026, 3, 2);
    EXPECT_TRUE(ManualWeek::controlDayRefusal(start, start.addDays(60), false).isEmpty());
    EXPECT_EQ(ManualWeek::controlDayRefusal(start, start.addDays(61), false),
              QStringLiteral("non sono ammissibili intervalli superiori a 60 giorni"));
    EXPECT_TRUE(ManualWeek::controlDayRefusal(start, start.addDays(7), true).isEmpty());
    EXPECT_EQ(ManualWeek::controlDayRefusal(start, start.addDays(8), true),
              QStringLiteral("quando è richiesta vit. K non ammissibili intervalli superiori a 7 giorni"));
    EXPECT_EQ(ManualWeek::scheduleDays(start, start.addDays(7), 2), 10);
}

// Keeps what the engine offered the manual window and proceeds with it.
class ProposalKeeper : public ManualDistributionDialog {
public:
    std::optional<ManualDistributionRequest> shown;
    ManualDistributionAnswer distribute(const ManualDistributionRequest &request) override
    {
        shown = request;
        return {ManualDistributionAnswer::Outcome::Proceed, request.proposed_pattern, request.new_dose, 7,
                request.start_date.addDays(7)};
    }
};

class ChooseManual : public ConfirmationDialog {
public:
    ConfirmationAnswer confirm(const ConfirmationRequest &r) override
    {
        return {ConfirmationAnswer::Choice::Manual, r.variation, false};
    }
};

class ManualProposalTest : public EngineTest {};

TEST_F(ManualProposalTest, LowAcenocoumarolDoseIsProposedInWholeMg)
{
    config.confirmCalculation = true;
    ChooseManual choice;
    ProposalKeeper window;
    confirmation = &choice;
    manual = &window;
    state.drug = DrugKind::Acenocoumarol;
    PatientFacts patient;
    patient.always_available = true;
    CalcInputs in = inputs(QStringLiteral("6"), QStringLiteral("2,5"), QStringLiteral("2,5"));
    in.patient = patient;
    ASSERT_TRUE(engine().brain(in).report_ready);
    ASSERT_TRUE(window.shown);
    EXPECT_TRUE(window.shown->always_available);
    EXPECT_EQ(window.shown->today, today);
    // the window counts whole mg: the week it is offered must hold the dose, not the
    // half and whole 1 mg tablets of the low-dose table read as 2 and 4 mg
    const QString proposal = window.shown->proposed_pattern;
    for (const QString &code : proposal.split(QLatin1Char('|'))) {
        bool number = false;
        code.toInt(&number);
        EXPECT_TRUE(number) << proposal.toStdString();
    }
    EXPECT_FLOAT_EQ(ManualWeek::weeklyDose(DrugKind::Acenocoumarol, ManualWeek::parse(proposal)), 6);
    EXPECT_EQ(report().schedule.first().text, QStringLiteral("mezza comp. da 4 mg"));
}

TEST_F(ManualProposalTest, VitaminKDayOfAManualWeekOnThePage)
{
    // The doctor writes a week that starts with two drops of vitamin K.
    class VitaminKWeek : public ManualDistributionDialog {
    public:
        ManualDistributionAnswer distribute(const ManualDistributionRequest &r) override
        {
            return {ManualDistributionAnswer::Outcome::Proceed, QStringLiteral("k2|n|u|u|m|u|u"), 17.5f, 7,
                    r.start_date.addDays(7)};
        }
    };
    config.confirmCalculation = true;
    ChooseManual choice;
    VitaminKWeek window;
    confirmation = &choice;
    manual = &window;
    state.drug = DrugKind::Warfarin;
    ASSERT_TRUE(engine().brain(inputs(QStringLiteral("35"), QStringLiteral("2,5"), QStringLiteral("4,5"))).report_ready);
    const ScheduleLine &first = report().schedule.first();
    EXPECT_EQ(first.text, QStringLiteral("sospendere COUMADIN e prendere 2 gtt di vit. K "));
    EXPECT_EQ(first.pageText, QStringLiteral("sospendere COUMADIN e prendere 2 gocce di vit. K"));
    EXPECT_TRUE(first.suspension);
    EXPECT_EQ(report().schedule[1].pageText, report().schedule[1].text);
}

} // namespace
