// The calculation on its less common paths: vitamin-K advice on every table, a start
// date some days back, the dose the tablets actually give, an emptied dose box, the
// control day without its window, the doctor's own variation and week.

#include "ConfirmationLogic.h"
#include "DateFormat.h"
#include "EngineFixture.h"
#include "NextControl.h"
#include "TabletCode.h"

#include <gtest/gtest.h>

namespace {

class ClinicalPathTest : public EngineTest {
protected:
    // A loaded patient with his own range.
    CalcInputs patient(const QString &dose, const QString &previous, const QString &last, float min,
                       float max, const QString &target)
    {
        CalcInputs in = inputs(dose, previous, last, QStringLiteral("60"), target);
        in.patient.loaded = true;
        state.range_min = min;
        state.range_max = max;
        return in;
    }

    // The schedule covers every day from its start to the control day.
    void expectEveryDayUpToTheControl()
    {
        const QList<ScheduleLine> &days = report().schedule;
        ASSERT_FALSE(days.isEmpty());
        EXPECT_EQ(days.first().date, state.start_date);
        for (qsizetype i = 1; i < days.size(); ++i)
            EXPECT_EQ(days.at(i - 1).date.addDays(1), days.at(i).date);
        EXPECT_GE(days.last().date, state.next_control.addDays(-1))
            << "last day " << qPrintable(days.last().date.toString(Qt::ISODate)) << ", control "
            << qPrintable(state.next_control.toString(Qt::ISODate));
        for (const ScheduleLine &day : days)
            EXPECT_FALSE(day.text.isEmpty()) << qPrintable(day.date.toString(Qt::ISODate));
    }
};

class FixedRisk : public BleedingRiskDialog {
public:
    explicit FixedRisk(BleedingRisk r) : risk(r) {}
    BleedingRisk risk;
    std::optional<BleedingRisk> chooseRisk(float, const QString &) override { return risk; }
};

TEST_F(ClinicalPathTest, VitaminKAdviceIsNeverDropped)
{
    const QString closing = QStringLiteral(
        "La ripresa della terapia verrà confermata DOPO la lettura del controllo fissato per: ");
    struct Case {
        const char *what;
        DrugKind drug;
        const char *dose, *previous, *last;
        float min, max;
        const char *target;
        BleedingRisk risk;
        bool minimise;
        const char *table;
        const char *firstDay; // the first day's line starts with this
        const char *advice;
    };
    const Case cases[] = {
        {"warfarin, minimise on: table H", DrugKind::Warfarin, "35", "2,4", "6", 2, 3, "2,5",
         BleedingRisk::Bleeding, true, "tb_w5_high", "sospendere Coumadin e prendere Konakion: 3gocce",
         "Konakion: 3gocce"},
        {"warfarin, table VH", DrugKind::Warfarin, "35", "2,4", "6", 2, 3, "2,5", BleedingRisk::High, false,
         "tb_w5_vhigh", "sospendere Coumadin e prendere Konakion: 2 gocce", "Konakion: 2 gocce"},
        {"INR 5 in a range up to 5: no suspension day", DrugKind::Warfarin, "35", "4,6", "5", 4, 5, "4,5",
         BleedingRisk::High, false, "tb_w5_stand", "", "Konakion: 2 gocce"},
        {"acenocoumarol, minimise on: table H", DrugKind::Acenocoumarol, "21", "2,4", "6", 2, 3, "2,5",
         BleedingRisk::High, true, "tavola_ace_high", "sospendere Sintrom e prendere Konakion: 2 gocce",
         "Konakion: 2 gocce"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state = CalcState();
        state.start_date = today;
        state.drug = c.drug;
        state.minimise_reentry = c.minimise;
        FixedRisk risk(c.risk);
        bleedingRisk = &risk;
        const CalcInputs in = patient(QString::fromLatin1(c.dose), QString::fromLatin1(c.previous),
                                      QString::fromLatin1(c.last), c.min, c.max, QString::fromUtf8(c.target));
        ASSERT_TRUE(engine().brain(in).report_ready) << qPrintable(prompter.texts().join(QLatin1Char('|')));
        EXPECT_EQ(report().tableName, QString::fromLatin1(c.table));
        const ScheduleLine &first = report().schedule.first();
        EXPECT_TRUE(first.text.startsWith(QString::fromUtf8(c.firstDay))) << qPrintable(first.text);
        EXPECT_TRUE(first.text.contains(QString::fromUtf8(c.advice))) << qPrintable(first.text);
        EXPECT_TRUE(first.pageText.contains(QString::fromUtf8(c.advice))) << qPrintable(first.pageText);
        EXPECT_TRUE(report().body.contains(closing));
        // Only the first day carries it.
        for (qsizetype i = 1; i < report().schedule.size(); ++i)
            EXPECT_FALSE(report().schedule.at(i).text.contains(QStringLiteral("Konakion")));
        bleedingRisk = nullptr;
    }
}

TEST_F(ClinicalPathTest, ALowBleedingRiskAdvisesNoVitaminK)
{
    // A1: nothing to take, and on table H the therapy simply goes on after the day off.
    FixedRisk low(BleedingRisk::Low);
    bleedingRisk = &low;
    state.minimise_reentry = true;
    ASSERT_TRUE(engine()
                    .brain(patient(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("6"), 2, 3,
                                   QStringLiteral("2,5")))
                    .report_ready);
    EXPECT_EQ(state.vitk_code, QStringLiteral("A1"));
    EXPECT_EQ(report().schedule.first().text, QStringLiteral("sospendere"));
    EXPECT_FALSE(report().body.contains(QStringLiteral("Konakion")));
    EXPECT_FALSE(report().body.contains(QStringLiteral("La ripresa della terapia")));
}

TEST_F(ClinicalPathTest, AStartDateDaysBackStillReachesTheControl)
{
    struct Case {
        const char *what;
        int daysBack;
        const char *last;
        bool confirmControl;
    };
    const Case cases[] = {
        {"4 days back, in range", 4, "2,6", false},
        {"4 days back, with the control window", 4, "2,6", true},
        {"4 days back, INR 9.5: one day of interval", 4, "9,5", false},
        {"2 days back, INR 6", 2, "6", true},
        {"today", 0, "2,6", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state = CalcState();
        state.start_date = today.addDays(-c.daysBack);
        config.confirmNextControl = c.confirmControl;
        ASSERT_TRUE(
            engine()
                .brain(inputs(QStringLiteral("35"), QStringLiteral("2,5"), QString::fromLatin1(c.last)))
                .report_ready);
        expectEveryDayUpToTheControl();
        EXPECT_EQ(state.interval_days, today.daysTo(state.next_control));
    }
}

TEST_F(ClinicalPathTest, ALongScheduleGoesOnWithTheWeekOfTheTable)
{
    // 60 days of interval, 4 extra days and a start 4 days back: 64 days, one more than
    // the table holds; the last goes on with the table's week.
    config.intervals = {{60, 60, 60, 60, 60, 60, 2, 1, 1}};
    config.extraDays = 0;
    state.start_date = today.addDays(-4);
    state.extra_days = 0;
    config.confirmNextControl = true;
    ASSERT_TRUE(engine()
                    .brain(inputs(QStringLiteral("35"), QStringLiteral("2,5"), QStringLiteral("2,5")))
                    .report_ready);
    expectEveryDayUpToTheControl();
    const QList<ScheduleLine> &days = report().schedule;
    ASSERT_GE(days.size(), 64);
    EXPECT_EQ(days.at(63).code, days.at(56).code);
}

TEST_F(ClinicalPathTest, TheDoseStatedIsTheDoseTheTabletsGive)
{
    struct Case {
        const char *what;
        DrugKind drug;
        const char *dose, *previous, *last;
        float stored;
        float newDose;
        const char *summary; // the summary line's dose part
        const char *status;
    };
    const Case cases[] = {
        {"acenocoumarol 4, +/-1.25 below a stored 5: half mg", DrugKind::Acenocoumarol, "4", "3,1", "3,1", 5,
         2.5f, "dose precedente : [4,]  nuova : [2,5] (var. -1,5 mg)", "nuova dose > 2,5 (-1,5 mg)"},
        {"acenocoumarol 4 without a stored dose", DrugKind::Acenocoumarol, "4", "3,1", "3,1", 0, 2.5f,
         "nuova : [2,5]", "nuova dose > 2,5 (-1,5 mg)"},
        {"acenocoumarol 21, whole mg", DrugKind::Acenocoumarol, "21", "1,8", "1,8", 21, 23, "nuova : [23]",
         "nuova dose > 23, (2, mg)"},
        {"warfarin quarters", DrugKind::Warfarin, "35", "2,4", "3,8", 35, 31.25f,
         "nuova : [31,25] (var. -3,75 mg)", "nuova dose > 31,25 (-3,75 mg)"},
    };
    config.summaryLine = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state = CalcState();
        state.start_date = today;
        state.drug = c.drug;
        state.stored_dose = c.stored;
        const BrainOutcome out = engine().brain(inputs(
            QString::fromLatin1(c.dose), QString::fromLatin1(c.previous), QString::fromLatin1(c.last)));
        ASSERT_TRUE(out.report_ready);
        EXPECT_FLOAT_EQ(state.new_dose, c.newDose);
        EXPECT_TRUE(report().summaryLine.contains(QString::fromUtf8(c.summary)))
            << qPrintable(report().summaryLine);
        EXPECT_EQ(out.status_line, QString::fromUtf8(c.status));
        // The calendar's table row gives that week: its first seven days sum to the dose.
        const std::optional<DistributionRow> row = tables.firstAtLeast(report().tableName, state.new_dose);
        ASSERT_TRUE(row);
        double week = 0;
        for (int d = 0; d < 7; ++d) {
            const QString code = row->days.at(d);
            week += c.drug == DrugKind::Warfarin ? 1.25 * TabletCode::units(code)
                    : report().tableName == QLatin1String("ace_low_dose")
                        ? (code == QLatin1String("m")   ? 0.5
                           : code == QLatin1String("u") ? 1.0
                                                        : 0.0)
                        : code.toDouble();
        }
        EXPECT_DOUBLE_EQ(week, double(c.newDose)) << qPrintable(report().tableName);
    }
}

TEST_F(ClinicalPathTest, TheDoseBoxIsTheOnlySourceOfTheDose)
{
    const QString message = QStringLiteral("dato dose settimanale corrente di farmaco assente o fuori range");
    for (const char *box : {"", "0", "0,0"}) {
        SCOPED_TRACE(box);
        state.current_dose = 35; // left by an earlier calculation
        const BrainOutcome out =
            engine().brain(inputs(QString::fromLatin1(box), QStringLiteral("2,4"), QStringLiteral("2,6")));
        EXPECT_FALSE(out.check.valid);
        EXPECT_EQ(out.check.focus, InputField::Dose);
        EXPECT_EQ(prompter.messages().last().text, message);
        EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Attenzione"));
    }
}

TEST_F(ClinicalPathTest, WithoutTheControlWindowTheControlMissesTheWeekend)
{
    // Monday 2 March: 5 days is Saturday 7, moved to Monday 9; with vitamin K it stays.
    struct Case {
        const char *last;
        int interval;
        QDate control;
    };
    config.intervals = {{5, 5, 5, 5, 5, 5, 5, 1, 1}};
    for (const Case &c : {Case{"2,6", 7, QDate(2026, 3, 9)}, Case{"6", 5, QDate(2026, 3, 7)}}) {
        SCOPED_TRACE(c.last);
        state = CalcState();
        state.start_date = today;
        ASSERT_TRUE(
            engine()
                .brain(inputs(QStringLiteral("35"), QStringLiteral("2,5"), QString::fromLatin1(c.last)))
                .report_ready);
        EXPECT_EQ(state.next_control, c.control);
        EXPECT_EQ(state.interval_days, c.interval);
        expectEveryDayUpToTheControl();
        EXPECT_TRUE(report().body.contains(QStringLiteral("prossimo controllo: ") +
                                           formatta_data(c.control, QStringLiteral("S"))));
    }
}

TEST(NextControlProposal, NeverPastTheListOfSixtyDays)
{
    struct Case {
        QDate today;
        int interval;
        int days;         // the proposal, in days from today
        const char *move; // the sentence's verb, or nullptr for no move
    };
    const QDate monday(2026, 3, 2), wednesday(2026, 3, 4);
    const Case cases[] = {
        {monday, 5, 7, "differito"},       // Saturday -> Monday
        {monday, 55, 56, "differito"},     // Sunday -> Monday
        {monday, 61, 60, nullptr},         // past the list: its last day, a Friday
        {wednesday, 59, 58, "anticipato"}, // Saturday, Monday would be day 61: Friday
        {wednesday, 60, 58, "anticipato"}, // Sunday, day 60: Friday
        {wednesday, 59 + 7, 58, "anticipato"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        const NextControlProposal p =
            calcola_nuova_data({c.today, c.interval, QStringLiteral("stabile"), false, false, false});
        EXPECT_EQ(c.today.daysTo(p.proposed), c.days);
        EXPECT_EQ(p.line, c.days);
        if (c.move)
            EXPECT_TRUE(p.explanation.contains(QString::fromLatin1(c.move))) << qPrintable(p.explanation);
        else
            EXPECT_FALSE(p.explanation.contains(QStringLiteral("Trattandosi")));
    }
}

TEST(ConfirmationBounds, ATypedVariationIsBoundedLikeTheArrows)
{
    struct Case {
        DrugKind drug;
        float typed, current, expected;
    };
    const Case cases[] = {
        {DrugKind::Warfarin, 200, 35, 105},     // 140 at most
        {DrugKind::Acenocoumarol, 200, 21, 91}, // 112 at most
        {DrugKind::Warfarin, -50, 35, -35},     // never below no dose
        {DrugKind::Warfarin, 5, 35, 5},         // within bounds: as typed
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(confirmationBounded(c.typed, c.current, c.drug), c.expected);
}

class TypedVariation : public ConfirmationDialog {
public:
    explicit TypedVariation(float v) : value(v) {}
    float value;
    ConfirmationAnswer confirm(const ConfirmationRequest &) override
    {
        return {ConfirmationAnswer::Choice::UserVariation, value, false};
    }
};

TEST_F(ClinicalPathTest, TheEngineHoldsATypedVariationToTheCeiling)
{
    config.confirmCalculation = true;
    TypedVariation typed(500);
    confirmation = &typed;
    const BrainOutcome out =
        engine().brain(inputs(QStringLiteral("35"), QStringLiteral("1,8"), QStringLiteral("1,8")));
    ASSERT_TRUE(out.report_ready);
    EXPECT_FLOAT_EQ(state.new_dose, 140);
}

class ManualWeekOf : public ManualDistributionDialog {
public:
    ManualDistributionAnswer answer;
    ManualDistributionAnswer distribute(const ManualDistributionRequest &) override { return answer; }
};

TEST_F(ClinicalPathTest, AManualWeekStoresItsOwnSumAndInterval)
{
    // The doctor sets one tablet a day but the box was made to say 100; control in 10
    // days; the start 3 days back.
    ManualWeekOf week;
    week.answer = {ManualDistributionAnswer::Outcome::Proceed, QStringLiteral("u|u|u|u|u|u|u"), 100, 11,
                   today.addDays(10)};
    manual = &week;
    config.confirmCalculation = true;
    state.start_date = today.addDays(-3);
    class ChooseManual : public ConfirmationDialog {
    public:
        ConfirmationAnswer confirm(const ConfirmationRequest &r) override
        {
            return {ConfirmationAnswer::Choice::Manual, r.variation, false};
        }
    } chooseManual;
    confirmation = &chooseManual;
    ASSERT_TRUE(engine()
                    .brain(inputs(QStringLiteral("30"), QStringLiteral("2,4"), QStringLiteral("2,6")))
                    .report_ready);
    EXPECT_FLOAT_EQ(state.new_dose, 35);
    EXPECT_EQ(state.interval_days, 10);
    EXPECT_EQ(report().schedule.first().date, today.addDays(-3));
    EXPECT_EQ(report().schedule.last().date, today.addDays(10));
}

TEST_F(ClinicalPathTest, ARangeClearedByANewTargetFollowsTheTarget)
{
    // Range 2-3 from the record; the doctor typed target 3,0, which cleared it.
    CalcInputs in = patient(QStringLiteral("35"), QStringLiteral("2,2"), QStringLiteral("2,2"), 0, 0,
                            QStringLiteral("3,0"));
    ASSERT_TRUE(engine().brain(in).report_ready);
    EXPECT_FLOAT_EQ(state.range_min, 2.5f);
    EXPECT_FLOAT_EQ(state.range_max, 3.5f);
    EXPECT_FALSE(state.in_range);

    // Untouched, the record's range stands.
    state = CalcState();
    state.start_date = today;
    in = patient(QStringLiteral("35"), QStringLiteral("2,2"), QStringLiteral("2,2"), 2, 3,
                 QStringLiteral("3,0"));
    ASSERT_TRUE(engine().brain(in).report_ready);
    EXPECT_TRUE(state.in_range);
}

} // namespace
