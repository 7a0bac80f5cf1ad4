#include "CalendarWindow.h"
#include "DateFormat.h"
#include "QtPrompter.h"
#include "WindowTestSupport.h"

#include <QTest>

namespace {

const QDate Today(2026, 3, 2);

// The centre of the cell of `day` in the month the window shows, Sunday first.
QPoint cellCentre(CalendarWindow &window, int day)
{
    QWidget *grid = child<QWidget>(&window, QStringLiteral("Picture1"));
    const QDate first(window.date().year(), window.date().month(), 1);
    const int c = first.dayOfWeek() % 7 + day - 1;
    const int w = (grid->width() - 1) / 7, h = (grid->height() - 1) / 6;
    return QPoint((c % 7) * w + w / 2, (c / 7) * h + h / 2);
}

// A press as the window system delivers it, through the window.
void press(QWidget *widget, const QPoint &at, bool twice = false)
{
    QWindow *handle = widget->window()->windowHandle();
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    if (twice)
        QTest::mouseDClick(handle, Qt::LeftButton, {}, inWindow);
    else
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow);
}

TEST(CalendarWindow, MonthsAndDaysMoveAsTheDoctorAsks)
{
    struct Case {
        const char *what;
        QDate from;
        std::function<void(CalendarWindow &)> act;
        QDate to;
    };
    auto arrow = [](const char *name, bool twice = false) {
        return [name, twice](CalendarWindow &w) {
            QWidget *label = child<QWidget>(&w, QString::fromLatin1(name));
            press(label, label->rect().center(), twice);
        };
    };
    auto key = [](Qt::Key k) {
        return [k](CalendarWindow &w) { QTest::keyClick(child<QWidget>(&w, QStringLiteral("Picture1")), k); };
    };
    const Case cases[] = {
        {"31 January, >>", QDate(2026, 1, 31), arrow("Label3"), QDate(2026, 2, 28)},
        {"31 January of a leap year, >>", QDate(2024, 1, 31), arrow("Label3"), QDate(2024, 2, 29)},
        {"31 March, <<", QDate(2026, 3, 31), arrow("Label2"), QDate(2026, 2, 28)},
        {"double click on >>", QDate(2026, 1, 15), arrow("Label3", true), QDate(2026, 3, 15)},
        {"double click on <<", QDate(2026, 1, 15), arrow("Label2", true), QDate(2025, 11, 15)},
        {"Up on the 3rd", QDate(2026, 2, 3), key(Qt::Key_Up), QDate(2026, 1, 27)},
        {"Down", QDate(2026, 2, 25), key(Qt::Key_Down), QDate(2026, 3, 4)},
        {"Left on the 1st", QDate(2026, 3, 1), key(Qt::Key_Left), QDate(2026, 2, 28)},
        {"Right", QDate(2026, 2, 28), key(Qt::Key_Right), QDate(2026, 3, 1)},
        {"Page Down", QDate(2026, 1, 31), key(Qt::Key_PageDown), QDate(2026, 2, 28)},
        {"Page Up", QDate(2026, 3, 30), key(Qt::Key_PageUp), QDate(2026, 2, 28)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CalendarWindow window(c.from, {}, Today);
        window.show();
        c.act(window);
        EXPECT_EQ(window.date(), c.to);
        EXPECT_EQ(labelText(&window, "Label1"),
                  nomeMese(c.to.month()) + QLatin1Char(' ') + QString::number(c.to.year()));
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(CalendarWindow, ClickSelectsDoubleClickAccepts)
{
    CalendarWindow window(QDate(2026, 2, 10), {}, Today);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Scegli data"));
    EXPECT_EQ(labelText(&window, "Label1"), QStringLiteral("febbraio 2026"));
    QWidget *grid = child<QWidget>(&window, QStringLiteral("Picture1"));
    press(grid, cellCentre(window, 20));
    EXPECT_EQ(window.date(), QDate(2026, 2, 20));
    EXPECT_TRUE(window.isVisible());
    // a cell after the month's last day selects nothing
    press(grid, QPoint(grid->width() - 5, grid->height() - 5));
    EXPECT_EQ(window.date(), QDate(2026, 2, 20));
    press(grid, cellCentre(window, 26), true);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.date(), QDate(2026, 2, 26));
}

TEST(CalendarWindow, GetDateReportsWhetherADayWasAccepted)
{
    QDate date(2026, 3, 10);
    {
        ModalScript script;
        script.then(QStringLiteral("frmCalendar"), [](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("data evento"));
            QWidget *grid = child<QWidget>(w, QStringLiteral("Picture1"));
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        EXPECT_TRUE(CalendarWindow::GetDate(date, QStringLiteral("data evento")));
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(date, QDate(2026, 3, 11));
    {
        ModalScript script;
        script.then(QStringLiteral("frmCalendar"), [](QWidget *w) {
            QWidget *grid = child<QWidget>(w, QStringLiteral("Picture1"));
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        EXPECT_FALSE(CalendarWindow::GetDate(date));
    }
    EXPECT_EQ(date, QDate(2026, 3, 11)); // unchanged

    // the program's date questions are asked in this window
    CalendarWindow::installAsDatePicker();
    QtPrompter prompter;
    ModalScript script;
    script.then(QStringLiteral("frmCalendar"), [](QWidget *w) {
        QTest::keyClick(child<QWidget>(w, QStringLiteral("Picture1")), Qt::Key_Down);
        QTest::keyClick(child<QWidget>(w, QStringLiteral("Picture1")), Qt::Key_Enter);
    });
    EXPECT_EQ(prompter.chooseDate(QDate(2026, 3, 10)), QDate(2026, 3, 17));
}

} // namespace
