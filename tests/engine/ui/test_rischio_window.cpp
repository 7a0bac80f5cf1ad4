/*
 * Runs whole DoseEngine calculations with the real bleeding-risk window, driven by ModalScript on
 * the objectName "rischio". The tests check which vitamin-K code each choice produces and the
 * drops the report prescribes. The fixture zeroes the thinking pause and drops the thinking
 * dialog, so only this window is scripted. remaining() of 0 shows the script's step was used.
 */
#include "EngineFixture.h"
#include "QtCalcDialogs.h"
#include "RischioWindow.h"
#include "WindowTestSupport.h"

#include <QRadioButton>
#include <QTest>

namespace {

// The engine with the real bleeding-risk window; nothing else is asked.
class RischioTest : public EngineTest {
protected:
    RischioTest()
    {
        // Distinct texts let the test tell which INR band the window shows.
        config.bleedingTextUpTo9 = QStringLiteral("INR fino a 9: valutare il rischio");
        config.bleedingTextAbove9 = QStringLiteral("INR oltre 9: valutare il rischio");
        windows.setThinkingMilliseconds(0);
    }

    // One calculation at `lastInr`, the window answered by `act`.
    void calculate(const char *lastInr, std::function<void(QWidget *)> act)
    {
        CalcDialogs d = windows.dialogs();
        d.thinking = nullptr;
        DoseEngine engine(state, model, config, EngineServices{&prompter, &tables, &clock, nullptr, nullptr},
                          d);
        ModalScript script;
        script.then(QStringLiteral("rischio"), std::move(act));
        // Only the last INR varies between calculations. The report text is kept for the drop
        // checks.
        out = engine.brain(inputs(QStringLiteral("35"), QStringLiteral("2,4"), QString::fromLatin1(lastInr)));
        EXPECT_EQ(script.remaining(), 0);
        text = engine.report().text();
    }

    CalcWindowServices services;
    QtCalcDialogs windows{services};
    BrainOutcome out;
    QString text;
};

TEST_F(RischioTest, ProcediAtOnceGivesLowRiskInTheBandOfTheInr)
{
    struct Case {
        const char *inr;
        const char *code;
        QString explanation;
    };
    // INR 9 still shows the up-to-9 text and gives code A1, while 9,1 gives B1. Option1_0 is
    // preselected, which matches the final digit 1.
    const Case cases[] = {
        {"9", "A1", config.bleedingTextUpTo9},
        {"9,1", "B1", config.bleedingTextAbove9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inr);
        QString shown;
        calculate(c.inr, [&shown](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral(" 8.3 - Condizione di  rischio emorragico"));
            shown = labelText(w, "SkinLabel1");
            EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("Option1_0"))->isChecked());
            click(w, "Command1");
        });
        EXPECT_EQ(shown, c.explanation);
        EXPECT_EQ(state.vitk_code, QString::fromLatin1(c.code));
        EXPECT_TRUE(out.report_ready);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("sospendere Coumadin e prendere Konakion: 4 gocce ")));
}

TEST_F(RischioTest, TheCloseBoxGoesOnWithTheChoiceShown)
{
    // The close box and Escape both carry on with the ticked option. Option1_1 at 9,1 gives B2 and
    // 5 drops, and Option1_2 at INR 6 gives A3.
    calculate("9,1", [](QWidget *w) {
        child<QRadioButton>(w, QStringLiteral("Option1_1"))->click();
        w->close();
    });
    EXPECT_EQ(state.vitk_code, QStringLiteral("B2"));
    EXPECT_TRUE(text.contains(QStringLiteral("sospendere Coumadin e prendere Konakion: 5 gocce ")));

    calculate("6", [](QWidget *w) {
        child<QRadioButton>(w, QStringLiteral("Option1_2"))->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(state.vitk_code, QStringLiteral("A3"));
}

} // namespace
