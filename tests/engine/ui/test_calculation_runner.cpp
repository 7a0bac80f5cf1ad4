#include "CalculationRunner.h"
#include "DateFormat.h"
#include "EngineFixture.h"
#include "NumberFormat.h"
#include "ThinkingWindow.h"
#include "WindowTestSupport.h"

#include <QTest>

namespace {

// A calculation of the main window through the real windows, both confirmations on.
class RunnerTest : public EngineTest {
protected:
    RunnerTest()
    {
        config.confirmCalculation = true;
        config.confirmNextControl = true;
    }

    CalculationRunner &runner()
    {
        CalculationSetup setup;
        setup.state = &state;
        setup.model = &model;
        setup.config = &config;
        setup.tables = &tables;
        setup.prompter = &prompter;
        setup.clock = &clock;
        m_runner = std::make_unique<CalculationRunner>(setup);
        return *m_runner;
    }

    // Runs a calculation (35 mg/week, INR 2.4 then `last`), the windows answered by `script`.
    BrainOutcome calculate(ModalScript &script, const char *last = "3,8")
    {
        const BrainOutcome out = runner().calculate(
            inputs(QStringLiteral("35"), QStringLiteral("2,4"), QString::fromLatin1(last)));
        EXPECT_EQ(script.remaining(), 0) << script.seen().join(QLatin1Char(' ')).toStdString();
        return out;
    }

    std::unique_ptr<CalculationRunner> m_runner;
};

TEST_F(RunnerTest, AcceptedProposalsGiveTheReport)
{
    QString proposedDay;
    ModalScript script;
    script.then(QStringLiteral("conferma"), [](QWidget *w) { click(w, "Command1_0"); })
        .then(QStringLiteral("controllo"), [&proposedDay](QWidget *w) {
            proposedDay = labelText(w, "Label1");
            click(w, "Command2");
        });
    const BrainOutcome out = calculate(script);
    ASSERT_TRUE(out.report_ready);
    EXPECT_EQ(formatta_data(state.next_control, QStringLiteral("S")), proposedDay);
    EXPECT_EQ(state.interval_days, today.daysTo(state.next_control));
    EXPECT_TRUE(m_runner->report().text().contains(QStringLiteral("prossimo controllo: ")));
    EXPECT_TRUE(out.status_line.startsWith(QStringLiteral("nuova dose > ")));
}

TEST_F(RunnerTest, TypedVariationAndItsAdjustment)
{
    float computed = 0;
    ModalScript script;
    script.then(QStringLiteral("conferma"), [&computed](QWidget *w) {
        computed = float(NumberFormat::parseOrZero(boxText(w, "Text1")));
        QLineEdit *box = child<QLineEdit>(w, QStringLiteral("Text1"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("-5"));
        click(w, "Command1_1");
    });
    script.then(QStringLiteral("controllo"), [](QWidget *w) { click(w, "Command2"); });
    const BrainOutcome out = calculate(script);
    ASSERT_TRUE(out.report_ready);
    EXPECT_NE(computed, -5.0f);
    EXPECT_FLOAT_EQ(state.variation, -5);
    EXPECT_FLOAT_EQ(state.user_adjustment, -5 - computed);
    EXPECT_FLOAT_EQ(state.new_dose, 30);
}

TEST_F(RunnerTest, RefusingInAnyWindowLeavesNoReport)
{
    const std::function<void(ModalScript &)> refusals[] = {
        [](ModalScript &s) {
            s.then(QStringLiteral("conferma"), [](QWidget *w) { click(w, "Command1_3"); });
        },
        [](ModalScript &s) { s.then(QStringLiteral("conferma"), [](QWidget *w) { w->close(); }); },
        [](ModalScript &s) {
            s.then(QStringLiteral("conferma"), [](QWidget *w) {
                 click(w, "Command1_0");
             }).then(QStringLiteral("controllo"), [](QWidget *w) { click(w, "Command3"); });
        },
        [](ModalScript &s) {
            s.then(QStringLiteral("conferma"), [](QWidget *w) {
                 click(w, "Command2");
             }).then(QStringLiteral("manual_stp_w"), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        },
    };
    for (const auto &refuse : refusals) {
        ModalScript script;
        refuse(script);
        const BrainOutcome out = calculate(script);
        EXPECT_FALSE(out.report_ready);
        EXPECT_TRUE(state.cancelled);
        EXPECT_TRUE(state.week_pattern.isEmpty());
        EXPECT_TRUE(m_runner->report().body.isEmpty());
    }
}

TEST_F(RunnerTest, ManualDistributionOrBackToTheTables)
{
    {
        ModalScript script;
        script.then(QStringLiteral("conferma"), [](QWidget *w) { click(w, "Command2"); })
            .then(QStringLiteral("manual_stp_w"), [](QWidget *w) {
                click(w, "ALL_4"); // a tablet a day
                click(w, "Command1");
            });
        const BrainOutcome out = calculate(script);
        ASSERT_TRUE(out.report_ready);
        EXPECT_EQ(state.week_pattern, QStringLiteral("u|u|u|u|u|u|u"));
        EXPECT_FLOAT_EQ(state.new_dose, 35);
        EXPECT_TRUE(m_runner->report().tableName.isEmpty());
    }
    {
        ModalScript script;
        script.then(QStringLiteral("conferma"), [](QWidget *w) { click(w, "Command2"); })
            .then(QStringLiteral("manual_stp_w"),
                  [](QWidget *w) {
                      click(w, "ALL_4");
                      click(w, "Command2"); // "ripristina calcolo automatico"
                  })
            .then(QStringLiteral("controllo"), [](QWidget *w) { click(w, "Command2"); });
        const BrainOutcome out = calculate(script);
        ASSERT_TRUE(out.report_ready);
        EXPECT_TRUE(state.week_pattern.isEmpty());
        EXPECT_FALSE(m_runner->report().tableName.isEmpty());
    }
}

TEST_F(RunnerTest, WeeklyDoseEntryOfThePatientsDrug)
{
    state.drug = DrugKind::Acenocoumarol;
    ModalScript script;
    script.then(QStringLiteral("dose_a"), [](QWidget *w) { click(w, "Command1"); });
    EXPECT_EQ(runner().enterWeeklyDose(), 28.0f);
}

TEST(ThinkingWindow, ClickOnThePictureClosesIt)
{
    ThinkingWindow window(60 * 60 * 1000);
    window.show();
    EXPECT_EQ(labelText(&window, "Label1"), QStringLiteral("thinking..."));
    QTest::mouseClick(child<QWidget>(&window, QStringLiteral("Picture1")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
