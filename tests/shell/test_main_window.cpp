#include "CuePlayer.h"
#include "MainWindow.h"
#include "ServiceDb.h"
#include "ShellFixture.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kEnd = QStringLiteral(">[start:frm_unload]programma terminato");

} // namespace

TEST(MainWindow, EscAnsweredNoChangesNothing)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.prompter.answer(PromptAnswer::No);
    QTest::keyClick(f.window->findChild<QLineEdit *>(QStringLiteral("Text4")), Qt::Key_Escape);
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.prompter.messages().last().text, QStringLiteral("chiudere?"));
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("fine lavoro"));
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(f.logLines(kEnd), 0);
    EXPECT_FALSE(f.settings().contains(QStringLiteral("start"), QStringLiteral("Left")));
    EXPECT_TRUE(f.session->archive());
}

TEST(MainWindow, EscAnsweredYesEndsTheRunOnce)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.session->config.sounds = false;
    f.prompter.answer(PromptAnswer::Yes);
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.logLines(kEnd), 1);
    EXPECT_FALSE(f.session->archive());
    EXPECT_TRUE(f.settings().contains(QStringLiteral("start"), QStringLiteral("Left")));
    EXPECT_FALSE(f.session->service()->record(3).switchOn); // the sound switch is stored at exit
    f.window->close();                                      // a second close logs nothing more
    EXPECT_EQ(f.logLines(kEnd), 1);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("(^|\\n)\\d\\d:\\d\\d:\\d\\d>\\[start:frm_unload\\]programma terminato\\n"))
            .match(f.folder.read(QStringLiteral("velklog.txt")))
            .hasMatch());
}

TEST(MainWindow, UscitaClosesAtOnceWithCueTwo)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.window->action(QStringLiteral("uscita"))->trigger();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_TRUE(f.prompter.messages().isEmpty());
    EXPECT_EQ(f.cues.played, QList<int>{2});
    EXPECT_EQ(f.logLines(kEnd), 1);
}

TEST(MainWindow, DecimalModeShowsItsIndicatorAndTarget)
{
    struct {
        QLocale locale;
        const char *target;
        const char *shown;
        const char *hidden;
    } cases[] = {{QLocale(QLocale::Italian, QLocale::Italy), "2,5", "Picture6", "Picture5"},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), "2.5", "Picture5", "Picture6"}};
    for (const auto &c : cases) {
        LocaleScope scope(c.locale);
        WindowFixture f;
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.window->findChild<QLineEdit *>(QStringLiteral("Text5"))->text(),
                  QString::fromLatin1(c.target));
        EXPECT_TRUE(f.window->findChild<QLabel *>(QString::fromLatin1(c.shown))->isVisible());
        EXPECT_FALSE(f.window->findChild<QLabel *>(QString::fromLatin1(c.hidden))->isVisible());
    }
}

TEST(MainWindow, SwitchesAreStoredWhenToggled)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.window->action(QStringLiteral("suoni"))->trigger();
    EXPECT_FALSE(f.session->service()->record(3).switchOn);
    EXPECT_EQ(f.cues.played, QList<int>{1}); // turning off plays cue 1 first
    f.window->action(QStringLiteral("suoni"))->trigger();
    EXPECT_TRUE(f.session->service()->record(3).switchOn);
    EXPECT_EQ(f.cues.played, (QList<int>{1, 2})); // turning on plays cue 2 after

    f.window->action(QStringLiteral("diagnostico"))->trigger();
    EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("diagnostico")),
              QStringLiteral("-1"));
    // (the test's start skipped the password)
    f.window->action(QStringLiteral("nopass"))->trigger();
    EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("nopass")), QStringLiteral("0"));
    f.window->action(QStringLiteral("nopass"))->trigger();
    EXPECT_EQ(f.settings().value(QStringLiteral("start"), QStringLiteral("nopass")), QStringLiteral("-1"));
    f.window->action(QStringLiteral("mw_accertamenti"))->trigger();
    EXPECT_EQ(f.settings().value(QStringLiteral("millewindb"), QStringLiteral("Accertamenti")),
              QStringLiteral("0"));
    f.window->action(QStringLiteral("mw_accertamenti"))->trigger();
    EXPECT_EQ(f.settings().value(QStringLiteral("millewindb"), QStringLiteral("Accertamenti")),
              QStringLiteral("1"));
}

TEST(MainWindow, CommandsStillToComeArePresentAndDisabled)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    for (const char *name : {"mostra_rilievi", "elimina_record"}) {
        QAction *a = f.window->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
    }
    EXPECT_EQ(f.window->objectName(), QStringLiteral("start"));
    EXPECT_TRUE(f.window->windowTitle().endsWith(QStringLiteral(" 02/03/2026")));
}

TEST(MainWindow, RegistersAndPracticeFiguresAreAtHand)
{
    WindowFixture f;
    ASSERT_TRUE(f.open());
    for (const char *name : {"statistiche", "report_xml", "report_fcsa", "rapporto_giornaliero",
                             "pazienti_da_richiamare", "modifiche_dose"}) {
        QAction *a = f.window->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
}

TEST(MainWindow, UnknownMillewinCodeOnTheCommandLineIsReported)
{
    WindowFixture f;
    ASSERT_TRUE(f.open(QStringLiteral("  ") + QString(22, QLatin1Char('X')) + QStringLiteral("  ")));
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("Il paziente attivo non è ancora incluso nell'archivio di Velk.\n"
                             "Eseguire la procedura di importazione."));
    // used once only
    f.window->activate();
    EXPECT_EQ(f.prompter.messages().size(), 1);
}
