/*
 * Checks the next-control window: the date proposed by calcola_nuova_data, how a weekend proposal
 * moves, the 60-line day list, and what chosen() gives for each way out. open() builds the window
 * from the inputs together with the date they compute to. Row r of the list stands for the day r+1
 * after the start, and Label1 follows whichever date is current.
 */
#include "ControlloWindow.h"
#include "DateFormat.h"
#include "ScriptedPrompter.h"
#include "WindowTestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// This Monday puts intervals of 5 and 6 on Saturday 7 and Sunday 8 March.
const QDate Monday(2026, 3, 2);

class ControlloTest : public ::testing::Test {
protected:
    ControlloWindow &open(const NextControlInputs &in)
    {
        window = std::make_unique<ControlloWindow>(in, calcola_nuova_data(in), services);
        window->show();
        return *window;
    }
    QListWidget *list() { return child<QListWidget>(window.get(), QStringLiteral("List1")); }

    CalcWindowServices services;
    std::unique_ptr<ControlloWindow> window;
};

TEST_F(ControlloTest, WeekendProposalMovesOnlyWhenTheRulesAllow)
{
    struct Case {
        const char *what;
        int interval;
        bool vitk, veryHigh, alwaysAvailable;
        QDate proposed;
        const char *sentence; // nullptr: none
    };
    // A Saturday or Sunday proposal moves to Monday 9 March with an explaining sentence, and 7
    // days lands there directly. A vitamin-K, very-high-INR or always-available case keeps
    // Saturday 7 with no sentence.
    const Case cases[] = {
        {"Saturday", 5, false, false, false, QDate(2026, 3, 9),
         "Trattandosi di un sabato, l'appuntamento viene differito a "},
        {"Sunday", 6, false, false, false, QDate(2026, 3, 9),
         "Trattandosi di una domenica, l'appuntamento viene differito a "},
        {"a week", 7, false, false, false, QDate(2026, 3, 9), nullptr},
        {"vitamin K", 5, true, false, false, QDate(2026, 3, 7), nullptr},
        {"very high INR", 5, false, true, false, QDate(2026, 3, 7), nullptr},
        {"any day", 5, false, false, true, QDate(2026, 3, 7), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open({Monday, c.interval, QStringLiteral("stabile"), c.vitk, c.veryHigh, c.alwaysAvailable});
        const QString date = formatta_data(c.proposed, QStringLiteral("S"));
        EXPECT_EQ(labelText(window.get(), "Label1"), date);
        // Row 0 is the day after the start, so 9 March, seven days on, is row 6.
        EXPECT_EQ(list()->currentRow(), Monday.daysTo(c.proposed) - 1);
        const QString explanation = labelText(window.get(), "Label2");
        EXPECT_TRUE(
            explanation.startsWith(QStringLiteral("Il trend è stato definito \"stabile\"\ncon controllo "
                                                  "successivo previsto dopo %1 giorni \n")
                                       .arg(c.interval)))
            << explanation.toStdString();
        // The sentence ends the explanation, followed by a space and the date.
        if (c.sentence)
            EXPECT_TRUE(explanation.endsWith(QString::fromUtf8(c.sentence) + QLatin1Char(' ') + date));
        else
            EXPECT_FALSE(explanation.contains(QStringLiteral("Trattandosi")));
        click(window.get(), "Command2");
        EXPECT_EQ(window->chosen(), c.proposed);
    }
}

TEST_F(ControlloTest, DoctorPicksAnotherDayAndKeepsIt)
{
    open({Monday, 5, QStringLiteral("stabile"), false, false, false});
    ASSERT_EQ(list()->count(), 60);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("1\tmartedì 3 marzo"));
    EXPECT_EQ(list()->item(59)->text(), QStringLiteral("60\tvenerdì 1 maggio"));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(list()->item(59)).center());
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("venerdì 1 maggio"));
    // a message box closing over the window must not bring the proposal back
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("venerdì 1 maggio"));
    // Label2 still ends with the proposed date although Label1 shows the picked one.
    EXPECT_TRUE(labelText(window.get(), "Label2")
                    .endsWith(QStringLiteral("lunedì 9 marzo"))); // the proposal text stays

    // Command1 goes back to the proposal, Monday 9 March.
    click(window.get(), "Command1"); // reset
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("lunedì 9 marzo"));
    // Row 2 is three days after the start, Thursday 5 March.
    list()->setCurrentRow(2);
    click(window.get(), "Command2");
    EXPECT_EQ(window->chosen(), QDate(2026, 3, 5));
}

TEST_F(ControlloTest, IntervalOutsideTheListSelectsNoLine)
{
    // An interval of 0 falls before the first line, so no row is selected and the date offered is
    // the start date itself.
    open({Monday, 0, QStringLiteral("instabile"), false, false, false});
    EXPECT_EQ(list()->currentRow(), -1);
    EXPECT_EQ(labelText(window.get(), "Label1"), QStringLiteral("lunedì 2 marzo"));
    click(window.get(), "Command2");
    EXPECT_EQ(window->chosen(), Monday);
}

TEST_F(ControlloTest, CancelAndTheCloseBoxGiveNoDay)
{
    open({Monday, 7, QStringLiteral("stabile"), false, false, false});
    click(window.get(), "Command3");
    // Cancelling leaves chosen() empty rather than holding the proposal.
    EXPECT_FALSE(window->chosen());
    open({Monday, 7, QStringLiteral("stabile"), false, false, false});
    window->close();
    EXPECT_FALSE(window->chosen());
}

} // namespace
