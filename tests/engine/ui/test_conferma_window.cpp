/*
 * Drives the dose-confirmation window through its widgets. The tests check the proposal text,
 * which buttons are enabled, arrow and typed edits of the variation, and the answer that each way
 * out leaves. Each call to open() builds a fresh window from a ConfirmationRequest and the shared
 * services. So a test can open several windows in turn and read answer() after dismissing each
 * one. Numbers are shown with a decimal comma, and the new-dose label follows the current dose
 * plus the variation in the box.
 */
#include "ConfermaWindow.h"
#include "NumberFormat.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Choice = ConfirmationAnswer::Choice;

class ConfermaTest : public ::testing::Test {
protected:
    // The cue player must be wired before any window is built, because the window plays cues
    // through services; for example, a refused second comma plays cue 3.
    ConfermaTest() { services.cues = &cues; }

    // Replaces any earlier window. The defaults give a warfarin request with stability 1 and the
    // minimise box off.
    ConfermaWindow &open(float variation, float current, DrugKind drug = DrugKind::Warfarin,
                         int stability = 1, bool minimise = false)
    {
        // The note carries a CRLF, which Text2 shows as a single newline.
        window = std::make_unique<ConfermaWindow>(
            ConfirmationRequest{variation, current, QStringLiteral("prima riga\r\nseconda riga"), stability,
                                minimise, drug},
            services);
        window->show();
        return *window;
    }
    QPushButton *button(const char *name)
    {
        return child<QPushButton>(window.get(), QString::fromLatin1(name));
    }
    // Text1 is the editable variation box, and it starts out holding the proposed variation.
    QLineEdit *box() { return child<QLineEdit>(window.get(), QStringLiteral("Text1")); }

    RecordingCues cues;
    CalcWindowServices services;
    std::unique_ptr<ConfermaWindow> window;
};

TEST_F(ConfermaTest, ShowsTheProposalAndOffersOnlyWhatApplies)
{
    // Label2_0 keeps the current dose, and Label2_1 shows 35 + (-2,5) = 32,5.
    open(-2.5f, 35);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velk 11.1 Conferma"));
    EXPECT_EQ(labelText(window.get(), "Label1"),
              QStringLiteral("Velk propone una riduzione della dose settimanale nella misura di -2,5"));
    EXPECT_EQ(box()->text(), QStringLiteral("-2,5"));
    EXPECT_EQ(labelText(window.get(), "Label2_0"), QStringLiteral("35,0"));
    EXPECT_EQ(labelText(window.get(), "Label2_1"), QStringLiteral("32,5"));
    EXPECT_EQ(child<QPlainTextEdit>(window.get(), QStringLiteral("Text2"))->toPlainText(),
              QStringLiteral("prima riga\nseconda riga"));
    EXPECT_FALSE(button("Command1_1")->isEnabled()); // nothing typed yet
    EXPECT_TRUE(button("Command1_2")->isEnabled());
    // With stability 1 and minimise off, the minimise box is hidden.
    EXPECT_FALSE(child<QCheckBox>(window.get(), QStringLiteral("Check1"))->isVisible());

    // A zero variation switches Label1 to the keep-the-dose wording. Stability 3 with minimise on
    // shows Check1 already ticked.
    open(0, 35, DrugKind::Warfarin, 3, true);
    EXPECT_EQ(labelText(window.get(), "Label1"),
              QStringLiteral("Velk propone di lasciare invariata la dose  (35)"));
    EXPECT_FALSE(button("Command1_2")->isEnabled()); // keeping the dose is what is proposed
    auto *minimise = child<QCheckBox>(window.get(), QStringLiteral("Check1"));
    EXPECT_TRUE(minimise->isVisible());
    EXPECT_TRUE(minimise->isChecked());
    // Unticking before Accept reaches the answer as minimise_reentry false.
    minimise->click();
    button("Command1_0")->click();
    EXPECT_EQ(window->answer().choice, Choice::Accept);
    EXPECT_FALSE(window->answer().minimise_reentry);
}

// Warfarin steps by 1,25 and acenocoumarol by 1. The box is clamped so the new dose stays between
// 0 and 140 for warfarin, or 0 and 112 for acenocoumarol.
TEST_F(ConfermaTest, ArrowsStopAtMinusTheDoseAndAtTheCeiling)
{
    struct Case {
        float variation, current;
        DrugKind drug;
        bool up;
        const char *box, *newDose;
    };
    // Row one: -3 down by 1 would give -4, but a dose of 2 allows at most -2, leaving 0,0. Row
    // four: 138,75 + 1,25 reaches exactly 140. Row five: the dose is already at 140, so up leaves
    // 1,25 unchanged.
    const Case cases[] = {
        {-3, 2, DrugKind::Acenocoumarol, false, "-2,0", "0,0"}, // not below minus the dose
        {0, 35, DrugKind::Acenocoumarol, false, "-1,0", "34,0"},
        {0, 35, DrugKind::Warfarin, true, "1,25", "36,25"},
        {0, 138.75f, DrugKind::Warfarin, true, "1,25", "140,0"},
        {1.25f, 138.75f, DrugKind::Warfarin, true, "1,25", "140,0"}, // the warfarin ceiling
        {1, 111, DrugKind::Acenocoumarol, true, "1,0", "112,0"},     // the acenocoumarol ceiling
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " from " + std::to_string(c.variation));
        open(c.variation, c.current, c.drug);
        child<QAbstractButton>(window.get(), QString::fromLatin1(c.up ? "Picture1_1" : "Picture1_0"))
            ->click();
        EXPECT_EQ(box()->text(), QString::fromLatin1(c.box));
        EXPECT_EQ(labelText(window.get(), "Label2_1"), QString::fromLatin1(c.newDose));
        // After an arrow edit the user-variation button is enabled, and its answer carries the box
        // text parsed back to a number.
        EXPECT_TRUE(button("Command1_1")->isEnabled());
        button("Command1_1")->click();
        EXPECT_EQ(window->answer().choice, Choice::UserVariation);
        EXPECT_FLOAT_EQ(window->answer().edited_variation,
                        NumberFormat::parseOrZero(QString::fromLatin1(c.box)));
    }
}

TEST_F(ConfermaTest, TypedVariationIsTheDoctors)
{
    open(1.25f, 35);
    QLineEdit *variation = box();
    variation->setFocus();
    variation->selectAll();
    // Typed keys are filtered: a point becomes a comma and letters are dropped.
    QTest::keyClicks(variation, QStringLiteral("-2.5x"));
    EXPECT_EQ(variation->text(), QStringLiteral("-2,5")); // point made a comma, letter refused
    QTest::keyClick(variation, Qt::Key_Comma);
    EXPECT_EQ(variation->text(), QStringLiteral("-2,5"));
    EXPECT_EQ(cues.played.last(), 3); // a second comma is refused with cue 3
    EXPECT_EQ(labelText(window.get(), "Label2_1"), QStringLiteral("32,5"));

    // a message box over the window activates it again: what was typed stays
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    window->hide();
    window->show();
    EXPECT_EQ(variation->text(), QStringLiteral("-2,5"));

    button("Command1_1")->click();
    EXPECT_EQ(window->answer().choice, Choice::UserVariation);
    EXPECT_FLOAT_EQ(window->answer().edited_variation, -2.5f);
}

// The Cancel button, the close box and Escape all give Cancel, even with something typed.
// Command1_2 gives KeepPrevious and Command2 gives Manual.
TEST_F(ConfermaTest, EveryOtherWayOutRefusesTheCalculation)
{
    const std::function<void(ConfermaWindow &)> ways[] = {
        [this](ConfermaWindow &) { button("Command1_3")->click(); },
        [](ConfermaWindow &w) { w.close(); },
        [](ConfermaWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); },
    };
    for (const auto &leave : ways) {
        open(1.25f, 35);
        QTest::keyClicks(box(), QStringLiteral("5"));
        leave(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->answer().choice, Choice::Cancel);
    }
    open(2.5f, 35);
    button("Command1_2")->click();
    EXPECT_EQ(window->answer().choice, Choice::KeepPrevious);
    open(2.5f, 35);
    button("Command2")->click();
    EXPECT_EQ(window->answer().choice, Choice::Manual);
}

} // namespace

namespace {

TEST_F(ConfermaTest, ATypedVariationKeepsWithinTheArrowsBounds)
{
    struct Case {
        DrugKind drug;
        float current;
        const char *typed;
        const char *newDose;
        float variation;
    };
    // Typed values are clamped like the arrows. 200 on a warfarin dose of 35 shows 140, so the
    // answer's variation is 105. 99 on an acenocoumarol dose of 21 shows 112 and answers 91.
    const Case cases[] = {
        {DrugKind::Warfarin, 35, "200", "140,0", 105},
        {DrugKind::Acenocoumarol, 21, "99", "112,0", 91},
        {DrugKind::Warfarin, 35, "2,5", "37,5", 2.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open(0, c.current, c.drug);
        box()->setFocus();
        box()->selectAll();
        QTest::keyClicks(box(), QString::fromLatin1(c.typed));
        EXPECT_EQ(labelText(window.get(), "Label2_1"), QString::fromLatin1(c.newDose));
        button("Command1_1")->click();
        EXPECT_EQ(window->answer().choice, Choice::UserVariation);
        EXPECT_FLOAT_EQ(window->answer().edited_variation, c.variation);
    }
}

} // namespace
