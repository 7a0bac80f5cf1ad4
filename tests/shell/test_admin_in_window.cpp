#include "ConfigWindow.h"
#include "ModelWindow.h"
#include "PasswordStore.h"
#include "ReportWorkflow.h"
#include "SetpwdWindow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// Runs `work` on the modal window of type T as soon as it is shown.
template <typename T> void whenShown(const std::function<void(T &)> &work)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            work(*w);
        }
    });
    timer->start();
}

} // namespace

TEST(AdminInWindow, TheDoctorsNameIsInTheCaptionTheStatusBarAndTheReport)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Velk - Dott. Prova 02/03/2026"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("StatusBar1_panel3"))->text(), QStringLiteral("Dott. Prova"));
    for (const char *name : {"generale", "testi_referto", "password", "taratura_modello"})
        EXPECT_TRUE(f.window->action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(f.window->action(QStringLiteral("esegui_amministratore"))->isVisible());

    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_1", QStringLiteral("2,4"));
    f.type("Text1_2", QStringLiteral("3,8"));
    f.type("Text1_3", QStringLiteral("70"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    const QString report = f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("il medico _______________________ Dott. Prova")))
        << qPrintable(report);
    EXPECT_TRUE(f.window->report().pageText().contains(QStringLiteral("Dott. Prova")));
}

TEST(AdminInWindow, SavedConfigurationTakesEffectAtOnce)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    ASSERT_TRUE(f.open());
    whenShown<ConfigWindow>([](ConfigWindow &w) {
        w.findChild<QLineEdit *>(QStringLiteral("Text1_0"))
            ->setText(QStringLiteral("Studio Medico Associato Prova"));
        w.findChild<QRadioButton *>(QStringLiteral("Option2_3"))->setChecked(true);
        w.findChild<QCheckBox *>(QStringLiteral("Check3"))->setChecked(false);
        w.save();
    });
    f.window->action(QStringLiteral("testi_referto"))->trigger();
    EXPECT_EQ(f.session->config.engine.extraDays, 3);
    EXPECT_EQ(f.session->calc.extra_days, 3);
    EXPECT_FALSE(f.session->config.drawTablets);

    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_1", QStringLiteral("2,4"));
    f.type("Text1_2", QStringLiteral("2,5"));
    f.type("Text1_3", QStringLiteral("70"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    const QString report = f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Studio Medico Associato Prova"))) << qPrintable(report);
}

TEST(AdminInWindow, TheModelEditorOpensOnlyAfterTheExpertWarning)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.prompter.answer(PromptAnswer::No);
    f.window->action(QStringLiteral("taratura_modello"))->trigger();
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Attenzione"));
    EXPECT_TRUE(
        f.prompter.texts().last().startsWith(QStringLiteral("Funzione riservata ad utenti esperti.")));

    bool opened = false;
    whenShown<ModelWindow>([&opened](ModelWindow &w) {
        opened = true;
        w.reject(); // nothing changed: closes without a question
    });
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("taratura_modello"))->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f.prompter.pending(), 0);
}

TEST(AdminInWindow, ThePasswordIsChangedFromTheToolbar)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    {
        Settings settings = f.settings();
        ASSERT_TRUE(PasswordStore(settings).set(0, QStringLiteral("vecchia1")));
    }
    whenShown<SetpwdWindow>([](SetpwdWindow &w) {
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("Text1"));
        for (const char *typed : {"vecchia1", "nuova123", "nuova123"}) {
            box->setText(QString::fromLatin1(typed));
            w.ok();
        }
    });
    f.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(f.window->findChild<QToolButton *>(QStringLiteral("Picture1_9")), Qt::LeftButton);
    Settings settings = f.settings();
    EXPECT_TRUE(PasswordStore(settings).verify(0, QStringLiteral("nuova123")));
    EXPECT_TRUE(f.window->isVisible());
}
