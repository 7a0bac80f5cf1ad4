#include "PasswordCheck.h"
#include "PasswordStore.h"
#include "ScriptedPrompter.h"
#include "SetpwdWindow.h"
#include "Settings.h"
#include "TempFolder.h"
#include "UserNamesWindow.h"
#include "UsersWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct SetpwdFixture {
    TempFolder folder;
    Settings settings{folder.file(QStringLiteral("Velk.ini"))};
    PasswordStore store{settings};
    ScriptedPrompter prompter;
    std::unique_ptr<PasswordCheck> check;
    std::unique_ptr<SetpwdWindow> window;

    void open(PasswordCheck::Purpose purpose)
    {
        check = std::make_unique<PasswordCheck>(store, prompter, 0, purpose);
        window = std::make_unique<SetpwdWindow>(*check, QStringLiteral("Dott. Uno"));
        window->show();
    }
    QLineEdit *box() const { return window->findChild<QLineEdit *>(QStringLiteral("Text1")); }
    QString instruction() const { return window->findChild<QLabel *>(QStringLiteral("Label2"))->text(); }
};

} // namespace

TEST(SetpwdWindow, EnterChecksTheBoxAndTheWindowClosesWhenAccepted)
{
    SetpwdFixture f;
    ASSERT_TRUE(f.store.set(0, QStringLiteral("Giusta99")));
    f.open(PasswordCheck::Purpose::StartUp);
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(f.instruction(), QStringLiteral("digitare la password di accesso"));
    EXPECT_EQ(f.box()->echoMode(), QLineEdit::Password);
    f.window->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true); // "visualizza caratteri"
    EXPECT_EQ(f.box()->echoMode(), QLineEdit::Normal);
    f.window->findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(false);

    QTest::keyClicks(f.box(), QStringLiteral("sbagliata"));
    QTest::keyClick(f.box(), Qt::Key_Return);
    EXPECT_TRUE(f.box()->text().isEmpty());
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("password non corretta. Restano 2 tentativi"));
    EXPECT_TRUE(f.window->isVisible());
    QTest::keyClicks(f.box(), QStringLiteral("Giusta99"));
    QTest::keyClick(f.box(), Qt::Key_Return);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.window->outcome(), PasswordCheck::Outcome::Accepted);
}

TEST(SetpwdWindow, EscClosesAndEsciEndsTheProgram)
{
    {
        SetpwdFixture f;
        f.open(PasswordCheck::Purpose::Change);
        EXPECT_EQ(f.instruction(), QStringLiteral("inserire la nuova password")); // nobody set one yet
        QTest::keyClicks(f.box(), QStringLiteral("abc"));
        QTest::keyClick(f.box(), Qt::Key_Return); // too short: a message, the window stays
        QTest::keyClick(f.box(), Qt::Key_Escape);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_EQ(f.window->outcome(), PasswordCheck::Outcome::Closed);
    }
    {
        SetpwdFixture f;
        f.open(PasswordCheck::Purpose::Change);
        QTest::mouseClick(f.window->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
        EXPECT_EQ(f.window->outcome(), PasswordCheck::Outcome::EndProgram);
    }
}

TEST(SetpwdWindow, CapsLockWarningAndHiddenCommands)
{
    SetpwdFixture f;
    f.open(PasswordCheck::Purpose::Change);
    EXPECT_FALSE(f.window->capsLockWarningShown());
    QTest::keyClick(f.box(), Qt::Key_A, Qt::NoModifier, -1);
    // a capital letter typed without Shift: Caps Lock is on
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QApplication::sendEvent(f.box(), &caps);
    EXPECT_TRUE(f.window->capsLockWarningShown());
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(f.box(), &shifted);
    EXPECT_FALSE(f.window->capsLockWarningShown());

    int run = 0;
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    QTest::keyClick(f.box(), Qt::Key_F9, all); // nothing offered: nothing happens
    f.window->setHiddenCommand(Qt::Key_F9, [&run] { ++run; });
    QTest::keyClick(f.box(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier); // Shift missing
    EXPECT_EQ(run, 0);
    QTest::keyClick(f.box(), Qt::Key_F9, all);
    EXPECT_EQ(run, 1);

    // The on-screen keyboard: started when one is installed, otherwise a greyed button
    // that says why.
    auto *keyboard = f.window->findChild<QPushButton *>(QStringLiteral("Command3"));
    bool installed = false;
    for (const QString &p : SetpwdWindow::onScreenKeyboards())
        installed = installed || !QStandardPaths::findExecutable(p).isEmpty();
    EXPECT_EQ(keyboard->isEnabled(), installed);
    if (!installed) {
        EXPECT_TRUE(keyboard->toolTip().startsWith(QStringLiteral("Nessuna tastiera su schermo")));
    }
}

TEST(UsersWindow, AKeyChoosesOnlyAUserWhoExists)
{
    UsersWindow window({QStringLiteral("Dott. Uno"), QStringLiteral("Dott.ssa Due"), QString()});
    window.show();
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("Command1_2"))->isEnabled());
    QTest::keyClick(&window, Qt::Key_3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.chosen());
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.chosen(), 2);

    UsersWindow again({QStringLiteral("Dott. Uno"), QStringLiteral("Dott.ssa Due"), QString()});
    again.show();
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton); // ESCI
    EXPECT_FALSE(again.chosen());
}

TEST(UserNamesWindow, TheFirstNameIsNeeded)
{
    ScriptedPrompter prompter;
    UserNamesWindow window({}, prompter, true);
    window.show();
    auto *second = window.findChild<QLineEdit *>(QStringLiteral("Text1_1"));
    QTest::keyClicks(second, QStringLiteral("Dott.ssa Due"));
    window.confirm();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(
        prompter.texts().last().startsWith(QStringLiteral("Indicare almeno il nome del primo utente")));
    QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("Text1_0")), QStringLiteral(" Dott. Uno "));
    window.confirm();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.names(),
              (QStringList{QStringLiteral("Dott. Uno"), QStringLiteral("Dott.ssa Due"), QString()}));
}
