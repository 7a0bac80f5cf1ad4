#include "ScreenFit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char *what;
    QRect before; // the window as designed
    QRect after;  // where it opens on a 1280x720 free area
};

TEST(ScreenFit, AWindowOpensInsideTheFreeAreaOfItsScreen)
{
    const QRect area(0, 0, 1280, 720);
    const Case cases[] = {
        {"fits already", QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},
        {"too wide: shrunk, moved left", QRect(0, 0, 1320, 660), QRect(0, 0, 1280, 660)},
        {"too large both ways", QRect(200, 300, 1900, 1000), QRect(0, 0, 1280, 720)},
        {"past the right and bottom edges", QRect(1000, 600, 640, 480), QRect(640, 240, 640, 480)},
        {"left of and above the screen", QRect(-300, -40, 640, 480), QRect(0, 0, 640, 480)},
    };
    for (const Case &c : cases) {
        QWidget window;
        window.setGeometry(c.before);
        ScreenFit::fit(window, area);
        EXPECT_EQ(window.geometry(), c.after) << c.what;
    }
}

TEST(ScreenFit, ADialogOpensCentredOnItsParent)
{
    QWidget parent;
    parent.setGeometry(100, 100, 1000, 600);
    parent.show();
    QDialog dialog(&parent);
    dialog.resize(400, 200);
    ScreenFit::fit(dialog, QRect(0, 0, 1280, 720));
    EXPECT_EQ(dialog.geometry().center(), parent.geometry().center());
}

// The program's own fitting runs on every window shown (installed as the program starts,
// and by the window tests' main).
TEST(ScreenFit, EveryShownWindowIsFitted)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("prova")));
    window.setGeometry(area.right() - 100, area.top(), area.width() + 300, 300);
    window.show();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_EQ(window.frameGeometry().width(), area.width()); // shrunk to the area, frame included
}

} // namespace
