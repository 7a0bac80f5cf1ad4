#include "ArchiveLocation.h"
#include "Clock.h"
#include "ConfigWindow.h"
#include "ConfmenuWindow.h"
#include "CuePlayer.h"
#include "GeneralConfig.h"
#include "ModelEditor.h"
#include "ModelWindow.h"
#include "RemoteArchiveChoice.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "Settings.h"
#include "TempFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Cues : CuePlayer {
    QList<int> played;
    void play(int cue) override { played << cue; }
};

struct ConfigFixture {
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    Cues cues;
    EngineConfig engine = EngineConfig::fromServiceDb(*service, QStringLiteral("Dott. Uno"));
    std::array<QString, 7> startup;
    std::unique_ptr<ConfigWindow> window;
    QList<std::pair<int, bool>> toggled;

    ConfigFixture()
    {
        for (int i = 0; i < 7; ++i)
            startup[size_t(i)] = engine.messages[size_t(i)].text;
        window = std::make_unique<ConfigWindow>(GeneralConfig::fromMemory(engine, true, false, true), startup,
                                                *service, prompter, cues);
        window->setMessageToggled([this](int i, bool on) { toggled << std::pair{i, on}; });
        window->show();
    }
    template <typename T> T *child(const QString &name) const { return window->findChild<T *>(name); }
};

} // namespace

TEST(ConfigWindow, IntervalsSnapWhenTheBoxIsLeftAndTheBarFollows)
{
    ConfigFixture f;
    EXPECT_EQ(f.cues.played.value(0), 2); // opening
    auto *stable = f.child<QLineEdit>(QStringLiteral("Text2_0"));
    auto *bar = f.child<QScrollBar>(QStringLiteral("HScroll1_0"));
    EXPECT_EQ(bar->minimum(), 7);
    EXPECT_EQ(f.child<QScrollBar>(QStringLiteral("HScroll1_2"))->minimum(), 3);
    EXPECT_EQ(f.child<QScrollBar>(QStringLiteral("HScroll1_5"))->minimum(), 1);
    stable->setFocus();
    stable->selectAll();
    QTest::keyClicks(stable, QStringLiteral("14")); // "1" on its way to "14" is not snapped
    EXPECT_EQ(stable->text(), QStringLiteral("14"));
    EXPECT_EQ(bar->value(), 14);
    stable->selectAll();
    QTest::keyClicks(stable, QStringLiteral("99"));
    QTest::keyClick(stable, Qt::Key_Return);
    EXPECT_EQ(stable->text(), QStringLiteral("60"));
    EXPECT_EQ(bar->value(), 60);
    stable->selectAll();
    QTest::keyClicks(stable, QStringLiteral("2"));
    QTest::keyClick(stable, Qt::Key_Return);
    EXPECT_EQ(stable->text(), QStringLiteral("7"));
    bar->setValue(21); // the bar writes its value into the box
    EXPECT_EQ(stable->text(), QStringLiteral("21"));
}

TEST(ConfigWindow, MessagesDefaultAndCancel)
{
    ConfigFixture f;
    for (int i = 0; i < 7; ++i)
        f.child<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->setText(QStringLiteral("cambiato"));
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Command1_2")), Qt::LeftButton); // default
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("Text1_%1").arg(i))->text(), f.startup[size_t(i)]) << i;
    EXPECT_EQ(f.cues.played.last(), 3);

    // A switch is told at once; "annulla" stores nothing.
    f.child<QLineEdit>(QStringLiteral("Text1_4"))->setText(QStringLiteral("non salvato"));
    f.child<QCheckBox>(QStringLiteral("Check2_4"))->click();
    f.child<QCheckBox>(QStringLiteral("Check2_7"))->click();
    EXPECT_EQ(f.toggled, (QList<std::pair<int, bool>>{{4, false}, {7, false}}));
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Command1_1")), Qt::LeftButton);
    EXPECT_FALSE(f.window->saved());
    EXPECT_EQ(f.service->record(8).testo, f.startup[4]);
    EXPECT_TRUE(f.service->record(8).switchOn);
}

TEST(ConfigWindow, SaveStoresEveryControl)
{
    ConfigFixture f;
    f.child<QLineEdit>(QStringLiteral("Text1_0"))->setText(QStringLiteral("Studio Medico Rossi"));
    f.child<QLineEdit>(QStringLiteral("Text2_5"))->setText(QStringLiteral("3"));
    f.child<QRadioButton>(QStringLiteral("Option2_3"))->setChecked(true);
    f.child<QCheckBox>(QStringLiteral("Check1_0"))->setChecked(false);
    f.child<QCheckBox>(QStringLiteral("Check3"))->setChecked(false);
    f.child<QCheckBox>(QStringLiteral("Check5"))->setChecked(true);
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Command1_0")), Qt::LeftButton);
    ASSERT_TRUE(f.window->saved());
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.service->record(4).testo, QStringLiteral("Studio Medico Rossi"));
    EXPECT_EQ(f.service->record(16).testo, QStringLiteral("3"));
    EXPECT_EQ(f.service->record(42).descrizione, QStringLiteral("3"));
    EXPECT_FALSE(f.service->record(17).switchOn);
    EXPECT_FALSE(f.service->record(66).switchOn);
    EXPECT_TRUE(f.service->record(48).switchOn);
    EXPECT_EQ(f.window->saved()->extraDays, 3);
}

TEST(ModelWindow, KeyboardAndMouseGiveTheSameLabelAndValue)
{
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    DoseModel model;
    ASSERT_TRUE(model.carica_modello(service->db()));
    ScriptedPrompter prompter;
    ModelEditor editor(model, service->db(), prompter);
    ModelWindow window(editor, QStringLiteral("Dott. Uno"), QLatin1Char(','));
    window.show();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("StatusBar1"))->text(), QStringLiteral("Dott. Uno"));
    EXPECT_EQ(window.yLabel(2, 1)->text(), QStringLiteral("0,87"));
    EXPECT_EQ(window.yLabel(1, 1)->text(), QStringLiteral("3,3"));

    QSlider *slider = window.yControl(1, 1);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right); // 3 -> 4 with the keyboard
    EXPECT_EQ(window.yLabel(1, 1)->text(), QStringLiteral("4"));
    const double byKeyboard = editor.y(1, 1);
    slider->setValue(3);
    slider->setSliderDown(true); // the same position with the mouse
    slider->setValue(4);
    slider->setSliderDown(false);
    EXPECT_EQ(window.yLabel(1, 1)->text(), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(editor.y(1, 1), byKeyboard);

    // Point 3's x dragged below point 2's comes back to it, on the bar too.
    window.xControl(1, 3)->setValue(10);
    EXPECT_EQ(window.xControl(1, 3)->value(), 50);
    EXPECT_EQ(window.xLabel(1, 3)->text(), QStringLiteral("50"));

    // Esc with changes asks; Cancel stays.
    prompter.answer(PromptAnswer::Cancel);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("chiusura modulo setup"));
}

TEST(ConfmenuWindow, EntriesRemoteFrameAndSave)
{
    TempFolder folder;
    Settings settings(folder.file(QStringLiteral("Velk.ini")));
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    service->setSwitch(46, true);
    ScriptedPrompter prompter;
    ArchiveLocationState location;
    RemoteArchiveChoice choice(settings, *service, prompter, location);
    FixedClock clock(QDate(2026, 3, 2));
    int opened = -1;
    ConfmenuWindow::Entries entries;
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 10})
        entries[size_t(i)] = [&opened, i] { opened = i; };
    ConfmenuWindow panel(choice, entries, 0, prompter, clock);
    panel.show();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral(" Velk 8.5U   General  Settings"));
    EXPECT_FALSE(panel.findChild<QToolButton *>(QStringLiteral("Image1_9"))->isEnabled()); // no snippets yet
    QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("Image1_3")), Qt::LeftButton);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("Label_data"))->text(),
              QStringLiteral("lunedì 2 marzo 2026"));

    // Remote without an archive to use: said, and the choice stays local.
    auto *check = panel.findChild<QCheckBox *>(QStringLiteral("Check1"));
    EXPECT_FALSE(check->isEnabled());
    panel.findChild<QRadioButton *>(QStringLiteral("Option1_1"))->setChecked(true);
    EXPECT_TRUE(panel.findChild<QRadioButton *>(QStringLiteral("Option1_0"))->isChecked());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("Indicare prima l'archivio remoto")));

    // Untouched, "Salva ed esci" keeps record 46 as it was.
    panel.openEntry(6);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(service->record(46).switchOn);
    EXPECT_FALSE(service->record(45).switchOn);
}
