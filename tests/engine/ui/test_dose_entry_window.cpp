/*
 * Tests the weekly-dose entry window. Each day picks one of 13 dose rows, and ALL_ buttons set
 * every day at once. Check1 and Check2 replace the week with the mean of its first two or three
 * days, and Text2 shows the weekly total or overrides it when typed. Warfarin totals come out as 5
 * mg per tablet, acenocoumarol rows count milligrams, and the totals below are traced for both.
 * The last test goes through QtCalcDialogs to show that the acenocoumarol window keeps its days
 * between calls.
 */
#include "DoseEntryWindow.h"
#include "QtCalcDialogs.h"
#include "ScriptedPrompter.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

namespace {

class DoseEntryTest : public ::testing::Test {
protected:
    // The prompter records the over-limit messages, and the cue player records the sounds.
    DoseEntryTest()
    {
        services.prompter = &prompter;
        services.cues = &cues;
    }

    DoseEntryWindow &open(DrugKind drug, bool noQuarters = false)
    {
        window = std::make_unique<DoseEntryWindow>(drug, noQuarters, services);
        window->show();
        return *window;
    }
    // A click on the option of `row` for `day` (1 Sunday ... 7 Saturday).
    void pick(int day, int row)
    {
        // Builds the object name Option<day>_<row>, for example Option3_10.
        click(window.get(), QStringLiteral("Option%1_%2").arg(day).arg(row).toLatin1());
    }
    // Text2 shows the weekly total with a decimal comma and no trailing zeros, for example "35" or
    // "33,75".
    QString total() { return boxText(window.get(), "Text2"); }

    ScriptedPrompter prompter;
    RecordingCues cues;
    CalcWindowServices services;
    std::unique_ptr<DoseEntryWindow> window;
};

TEST_F(DoseEntryTest, WeeklyDoseOfTheDays)
{
    open(DrugKind::Warfarin);
    EXPECT_EQ(window->objectName(), QStringLiteral("dose_w"));
    EXPECT_EQ(total(), QStringLiteral("35")); // one tablet every day
    // a mixed week: 1.5, 1, 0.5, 1, 0.75, 0, 2 tablets = 6.75 tablets
    pick(1, 6);
    pick(3, 10);
    pick(5, 9);
    pick(6, 12);
    pick(7, 4);
    EXPECT_EQ(total(), QStringLiteral("33,75"));
    // Picking a row plays cue 1.
    EXPECT_EQ(cues.played.last(), 1);
    child<QCheckBox>(window.get(), QStringLiteral("Check1"))
        ->click(); // mean of Sunday and Monday: 1.25 a day
    EXPECT_EQ(total(), QStringLiteral("43,75"));
    // Ticking Check2 unticks Check1, so only one mean applies at a time.
    child<QCheckBox>(window.get(), QStringLiteral("Check2"))->click();
    EXPECT_FALSE(child<QCheckBox>(window.get(), QStringLiteral("Check1"))->isChecked());
    EXPECT_EQ(total(), QStringLiteral("35")); // 7 x (1.5 + 1 + 0.5) / 3 = 7 tablets
    click(window.get(), "Command1");
    EXPECT_FLOAT_EQ(*window->result(), 35);

    // Acenocoumarol starts at 4 mg every day. Rows 9 and 12 are 3 mg and suspended, so the week is
    // 4 + 3 + 3 + 4 + 4 + 4 + 0 = 22.
    open(DrugKind::Acenocoumarol);
    EXPECT_EQ(window->objectName(), QStringLiteral("dose_a"));
    EXPECT_EQ(total(), QStringLiteral("28")); // 4 mg every day
    pick(2, 9);                               // Monday 3 mg
    pick(3, 9);                               // Tuesday 3 mg
    pick(7, 12);                              // Saturday suspended
    EXPECT_EQ(total(), QStringLiteral("22"));
    child<QCheckBox>(window.get(), QStringLiteral("Check2"))->click();
    EXPECT_EQ(total(), QStringLiteral("23")); // 7 x 10 / 3 = 23.33 mg, to the whole mg
    child<QCheckBox>(window.get(), QStringLiteral("Check1"))->click();
    EXPECT_EQ(total(), QStringLiteral("25")); // 7 x 7 / 2 = 24.5, a half going up
    click(window.get(), "Command1");
    EXPECT_FLOAT_EQ(*window->result(), 25);
}

TEST_F(DoseEntryTest, TypedTotalAboveTheLimitKeepsTheWindowOpen)
{
    struct Case {
        DrugKind drug;
        const char *typed;
        const char *message;
    };
    // The limits are 140 mg for warfarin and 112 for acenocoumarol. OK above the limit shows a
    // message and keeps the window open, and a valid typed total then replaces the day rows.
    const Case cases[] = {
        {DrugKind::Warfarin, "150", "Velk non può gestire dosi superiori a 140 mg/sett"},
        {DrugKind::Acenocoumarol, "113", "Velk non può gestire dosi superiori a 112 mg/sett"}};
    for (const Case &c : cases) {
        open(c.drug);
        QLineEdit *box = child<QLineEdit>(window.get(), QStringLiteral("Text2"));
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return); // Enter is "OK"
        EXPECT_EQ(prompter.texts().last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(window->isVisible());
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("32.5"));
        EXPECT_EQ(box->text(), QStringLiteral("32,5"));
        click(window.get(), "Command1");
        EXPECT_FALSE(window->isVisible());
        EXPECT_FLOAT_EQ(*window->result(), 32.5f); // the typed total overrides the days
    }
}

TEST_F(DoseEntryTest, CancelEscAndTheCloseBoxLeaveTheDoseAsItWas)
{
    const std::function<void(DoseEntryWindow &)> ways[] = {
        [](DoseEntryWindow &w) { click(&w, "Command2"); },
        [](DoseEntryWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](DoseEntryWindow &w) { w.close(); },
    };
    // Every exit, with either drug, leaves result() empty even after a pick.
    for (DrugKind drug : {DrugKind::Warfarin, DrugKind::Acenocoumarol})
        for (const auto &leave : ways) {
            open(drug);
            pick(1, 4);
            leave(*window);
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(window->result());
        }
}

TEST_F(DoseEntryTest, NoQuarterRowsWithoutQuarters)
{
    // Without quarters only even warfarin rows (whole and half tablets) are enabled, in both day
    // options and ALL_ buttons. selectRowForAll refuses an odd row and leaves the total alone.
    // ALL_10 gives 7 x 0.5 x 5 = 17,5.
    open(DrugKind::Warfarin, true);
    for (int row = 0; row < 13; ++row) {
        const bool allowed = row % 2 == 0;
        EXPECT_EQ(child<QRadioButton>(window.get(), QStringLiteral("Option4_%1").arg(row))->isEnabled(),
                  allowed);
        EXPECT_EQ(child<QAbstractButton>(window.get(), QStringLiteral("ALL_%1").arg(row))->isEnabled(),
                  allowed);
    }
    window->selectRowForAll(9); // three quarters: refused
    EXPECT_EQ(total(), QStringLiteral("35"));
    click(window.get(), "ALL_10");
    EXPECT_EQ(total(), QStringLiteral("17,5"));

    // Acenocoumarol rows are milligrams, so row 9 stays enabled.
    open(DrugKind::Acenocoumarol, true);
    EXPECT_TRUE(child<QRadioButton>(window.get(), QStringLiteral("Option4_9"))->isEnabled());
}

TEST_F(DoseEntryTest, AcenocoumarolWindowKeepsItsDaysForTheRun)
{
    // One QtCalcDialogs serves all three calls. Each ModalScript answers the next modal window
    // with the matching objectName.
    QtCalcDialogs windows(services);
    {
        ModalScript script;
        script.then(QStringLiteral("dose_a"), [](QWidget *w) {
            click(w, "ALL_9"); // 3 mg a day
            click(w, "Command1");
        });
        // ALL_9 is 3 mg a day, so 7 x 3 = 21.
        EXPECT_EQ(windows.enterWeeklyDose(DrugKind::Acenocoumarol, false), 21.0f);
    }
    {
        ModalScript script;
        script.then(QStringLiteral("dose_a"), [](QWidget *w) {
            EXPECT_EQ(boxText(w, "Text2"), QStringLiteral("21"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // Escape gives nullopt, yet the next warfarin call shows its own fresh 35.
        EXPECT_EQ(windows.enterWeeklyDose(DrugKind::Acenocoumarol, false), std::nullopt);
    }
    {
        ModalScript script;
        script.then(QStringLiteral("dose_w"), [](QWidget *w) {
            EXPECT_EQ(boxText(w, "Text2"), QStringLiteral("35")); // warfarin starts afresh
            click(w, "Command1");
        });
        EXPECT_EQ(windows.enterWeeklyDose(DrugKind::Warfarin, false), 35.0f);
    }
}

} // namespace
