/*
 * Tests the manual distribution window. Each day of a week, or of a repeating two- or three-day
 * period, gets a dose row, optionally with drops typed beside it, and a day list picks the next
 * control. The window preselects rows from the proposed pipe-separated codes and totals the week
 * into Text2. Procedi returns the rebuilt pattern, weekly dose, control date and manual_days; the
 * other exits leave the pattern empty. Intervals over the limits are refused through the prompter,
 * which the fixture records.
 */
#include "ManualDistributionWindow.h"
#include "ScriptedPrompter.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

namespace {

const QDate Monday(2026, 3, 2);

class ManualTest : public ::testing::Test {
protected:
    ManualTest()
    {
        services.prompter = &prompter;
        services.cues = &cues;
    }

    // Today and the start date are both Monday 2 March. extra_days 2 appears in the manual_days
    // check, and the patient name appears in the title.
    ManualDistributionWindow &open(const QString &proposal, DrugKind drug = DrugKind::Warfarin,
                                   int interval = 7, bool vitk = false)
    {
        ManualDistributionRequest r;
        r.drug = drug;
        r.proposed_pattern = proposal;
        r.today = Monday;
        r.start_date = Monday;
        r.interval_days = interval;
        r.extra_days = 2;
        r.vitk_alert = vitk;
        r.patient_name = QStringLiteral("ROSSI MARIO");
        window = std::make_unique<ManualDistributionWindow>(r, services);
        window->show();
        return *window;
    }
    // Each day has rows 0 to 16, which is the range selectedRow scans.
    QRadioButton *option(int day, int row)
    {
        return child<QRadioButton>(window.get(), QStringLiteral("Option%1_%2").arg(day).arg(row));
    }
    void pick(int day, int row) { option(day, row)->click(); }
    int selectedRow(int day)
    {
        for (int row = 0; row < 17; ++row)
            if (option(day, row)->isChecked())
                return row;
        return -1;
    }
    QLineEdit *drops(int day) { return child<QLineEdit>(window.get(), QStringLiteral("Text1_%1").arg(day)); }
    QListWidget *list() { return child<QListWidget>(window.get(), QStringLiteral("List1")); }
    // number is the 1-based line, so it maps to item number - 1.
    void clickLine(int number)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(number - 1)).center());
    }

    ScriptedPrompter prompter;
    RecordingCues cues;
    CalcWindowServices services;
    std::unique_ptr<ManualDistributionWindow> window;
};

TEST_F(ManualTest, ProposalIsPreselectedWithItsDrops)
{
    // The codes k2 and n both select row 0, with 2 drops for k2, while u is row 4 and m is row 2.
    // That gives 4 x 1 + 0.5 = 4.5 tablets, 22,5 mg.
    open(QStringLiteral("k2|n|u|u|m|u|u"), DrugKind::Warfarin, 2, true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("   input manuale dose warfarin ROSSI MARIO"));
    const int rows[] = {0, 0, 4, 4, 2, 4, 4};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(selectedRow(day), rows[day - 1]) << day;
    EXPECT_EQ(drops(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(drops(2)->text(), QStringLiteral("0"));
    EXPECT_EQ(labelText(window.get(), "Label4_1"), QStringLiteral(" LUN"));
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("22,5"));
    EXPECT_FALSE(
        child<QRadioButton>(window.get(), QStringLiteral("Option9_1"))->isEnabled()); // vitamin K: exact week
    // An interval of 2 from Monday gives Wednesday 4 March.
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("mercoledì 4 marzo"));
    EXPECT_TRUE(cues.played.contains(2));

    // vitamin K wants a control within a week
    clickLine(8);
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("quando è richiesta vit. K non ammissibili intervalli superiori a 7 giorni"));
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("mercoledì 4 marzo"));
    clickLine(7);
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("lunedì 9 marzo"));

    click(window.get(), "Command1");
    const ManualDistributionAnswer a = window->answer();
    EXPECT_EQ(a.outcome, ManualDistributionAnswer::Outcome::Proceed);
    EXPECT_EQ(a.week_pattern, QStringLiteral("k2|n|u|u|m|u|u"));
    EXPECT_FLOAT_EQ(a.new_dose, 22.5f);
    EXPECT_EQ(a.next_control, QDate(2026, 3, 9));
    // The chosen interval 7, plus 1, plus extra_days 2.
    EXPECT_EQ(a.manual_days, 7 + 1 + 2);
}

TEST_F(ManualTest, PatternOfAnExactWeek)
{
    open(QString());
    // With an empty proposal nothing is preselected, a warning is shown and the total is 0.
    EXPECT_EQ(prompter.texts().value(0), QStringLiteral("dose non presente nella tabella"));
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("0"));
    // Rows 4, 5, 6, 0, 8, 16 and 2 read back as u, qu, um, k3, d, o and m. The sum 1 + 1.25 + 1.5
    // + 0 + 2 + o + 0.5 = 10.25 makes row 16 four tablets.
    const int rows[] = {4, 5, 6, 0, 8, 16, 2};
    for (int day = 1; day <= 7; ++day)
        pick(day, rows[day - 1]);
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("51,25")); // 10.25 tablets
    // Drops typed on a row-0 day keep row 0 selected and become the number after k.
    QTest::keyClicks(drops(4), QStringLiteral("3"));
    EXPECT_EQ(selectedRow(4), 0);
    // a day with drops that is given tablets again is no longer a vitamin-K day
    pick(7, 4);
    // Picking row 2 again clears the drops typed on day 7 to 0, so the day's code stays m.
    pick(7, 2);
    QTest::keyClicks(drops(7), QStringLiteral("5"));
    pick(7, 2);
    EXPECT_EQ(drops(7)->text(), QStringLiteral("0"));
    click(window.get(), "Command1");
    EXPECT_EQ(window->answer().week_pattern, QStringLiteral("u|qu|um|k3|d|o|m"));
    EXPECT_FLOAT_EQ(window->answer().new_dose, 51.25f);
    EXPECT_EQ(window->answer().next_control, QDate(2026, 3, 9)); // a week: a Monday
}

TEST_F(ManualTest, PatternOfAPeriod)
{
    open(QStringLiteral("u|u|u|u|u|u|u|d|d|d")); // codes past the week are not read
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("35"));
    // Option9_1 switches to a period. Combo1 index 0 gives two days, so the rows of days 3 and 7
    // are hidden. Day 1 then falls on four days and day 2 on three: 4 x 1 + 3 x 1.5 = 8.5 tablets,
    // 42,5 mg.
    child<QRadioButton>(window.get(), QStringLiteral("Option9_1"))->click();
    EXPECT_TRUE(child<QComboBox>(window.get(), QStringLiteral("Combo1"))->isEnabled());
    EXPECT_EQ(labelText(window.get(), "Label4_1"), QStringLiteral("day 1"));
    EXPECT_FALSE(option(3, 4)->isVisible());
    EXPECT_FALSE(option(7, 4)->isVisible());
    pick(2, 6);
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("42,5")); // 4 x 1 + 3 x 1.5 tablets

    child<QComboBox>(window.get(), QStringLiteral("Combo1"))->setCurrentIndex(1);
    EXPECT_TRUE(option(3, 4)->isVisible());
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("40")); // 3 x 1 + 2 x 1.5 + 2 x 1
    child<QComboBox>(window.get(), QStringLiteral("Combo1"))->setCurrentIndex(0);

    click(window.get(), "Command1");
    // A period pattern is one leading code followed by one code per period day.
    EXPECT_EQ(window->answer().week_pattern, QStringLiteral("a|u|um"));
    EXPECT_FLOAT_EQ(window->answer().new_dose, 42.5f);
}

TEST_F(ManualTest, AcenocoumarolCountsMg)
{
    // Acenocoumarol rows are milligrams, labelled with a point such as "10.0". Code 2 selects row
    // 2, so three such days total 6 mg.
    open(QStringLiteral("2|0|2|0|2|0|0"), DrugKind::Acenocoumarol);
    EXPECT_EQ(window->objectName(), QStringLiteral("manual_stp_a"));
    EXPECT_EQ(child<QAbstractButton>(window.get(), QStringLiteral("Command2"))->text(),
              QStringLiteral("ripristina dose calcolata"));
    EXPECT_EQ(option(1, 10)->text(), QStringLiteral("10.0"));
    EXPECT_EQ(selectedRow(1), 2);
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("6"));
    // The acenocoumarol total cannot be typed.
    EXPECT_FALSE(child<QLineEdit>(window.get(), QStringLiteral("Text2"))->isEnabled());
    // The list has 63 lines, but any line past 60 days is refused.
    ASSERT_EQ(list()->count(), 63);
    clickLine(61);
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("non sono ammissibili intervalli superiori a 60 giorni"));
    // Row 1 is 1 mg, so 6 + 1 = 7.
    pick(7, 1);
    click(window.get(), "Command1");
    EXPECT_EQ(window->answer().week_pattern, QStringLiteral("2|0|2|0|2|0|1"));
    EXPECT_FLOAT_EQ(window->answer().new_dose, 7);
}

TEST_F(ManualTest, OnlyProcediGivesAPattern)
{
    const std::function<void(ManualDistributionWindow &)> ways[] = {
        [](ManualDistributionWindow &w) { click(&w, "Command2"); },
        [](ManualDistributionWindow &w) { click(&w, "Command3"); },
        [](ManualDistributionWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](ManualDistributionWindow &w) { w.close(); },
    };
    // Command2 restores the automatic dose, while Command3, Escape and the close box cancel.
    const ManualDistributionAnswer::Outcome outcomes[] = {
        ManualDistributionAnswer::Outcome::RestoreAutomatic, ManualDistributionAnswer::Outcome::Cancel,
        ManualDistributionAnswer::Outcome::Cancel, ManualDistributionAnswer::Outcome::Cancel};
    for (int i = 0; i < 4; ++i) {
        open(QStringLiteral("u|u|u|u|u|u|u"));
        pick(1, 8);
        ways[i](*window);
        EXPECT_EQ(window->answer().outcome, outcomes[i]);
        EXPECT_TRUE(window->answer().week_pattern.isEmpty());
    }
}

TEST_F(ManualTest, NoQuarterRowsWithoutQuarters)
{
    // Built by hand to set no_quarters, with no drug set.
    ManualDistributionRequest r;
    r.proposed_pattern = QStringLiteral("u|u|u|u|u|u|u");
    r.today = r.start_date = Monday;
    r.interval_days = 7;
    r.no_quarters = true;
    window = std::make_unique<ManualDistributionWindow>(r, services);
    window->show();
    // Row 5 (1.25 tablets) and ALL_3 are disabled, and row 6 (1.5) stays enabled.
    // selectRowForAll(3) is refused, so day 2 keeps row 4.
    EXPECT_FALSE(option(2, 5)->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(window.get(), QStringLiteral("ALL_3"))->isEnabled());
    EXPECT_TRUE(option(2, 6)->isEnabled());
    window->selectRowForAll(3);
    EXPECT_EQ(selectedRow(2), 4);
}

} // namespace
