// The window chirurgia on its own: caption, days, product search, the number boxes,
// the analysis and the checks of ESEGUI.

#include "ChirurgiaWindow.h"
#include "Clock.h"
#include "HeparinCatalogue.h"
#include "MillewinDrugTable.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

struct ChirurgiaTest : ::testing::Test {
    void SetUp() override
    {
        service = ServiceDb::create(QStringLiteral(":memory:"));
        ASSERT_TRUE(service);
        catalogue = std::make_unique<HeparinCatalogue>(service->db());
        services.prompter = &prompter;
        services.cues = &cues;
        services.clock = &clock;
        window = std::make_unique<ChirurgiaWindow>(patient, *catalogue, millewin, services,
                                                   [this](const SurgeryChoice &c) {
                                                       choices << c;
                                                       return true;
                                                   });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T = QWidget> T *get(const char *name)
    {
        return child<T>(window.get(), QString::fromLatin1(name));
    }

    void typeInto(const char *box, const QString &text)
    {
        auto *w = get<QLineEdit>(box);
        w->setFocus();
        w->clear();
        QTest::keyClicks(w, text);
    }

    // Product, risk, weight and height of a man whose analysis asks nothing.
    void fillForAnalysis()
    {
        typeInto("Text2", QStringLiteral("clexane t 6"));
        QTest::keyClick(get<QLineEdit>("Text2"), Qt::Key_Return);
        get<QRadioButton>("Option2_0")->click();
        typeInto("Text4_0", QStringLiteral("80"));
        typeInto("Text4_1", QStringLiteral("1,75"));
    }

    const QDate today{2026, 3, 2};
    FixedClock clock{today};
    ScriptedPrompter prompter;
    RecordingCues cues;
    CalcWindowServices services;
    std::unique_ptr<ServiceDb> service;
    std::unique_ptr<HeparinCatalogue> catalogue;
    MillewinNotConnected millewin;
    SurgeryPatient patient{QStringLiteral("ROSSI MARIO"), true, 60};
    std::unique_ptr<ChirurgiaWindow> window;
    QList<SurgeryChoice> choices;
};

} // namespace

TEST_F(ChirurgiaTest, CaptionDaysAndTheProductsOfTheLocalTable)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velk 11,1  Assistito: ROSSI MARIO"));
    auto *days = get<QListWidget>("List1");
    ASSERT_EQ(days->count(), 60);
    EXPECT_EQ(days->item(0)->text(), QStringLiteral("1\tmartedì 3 marzo"));
    EXPECT_EQ(days->item(59)->text(), QStringLiteral("60\tvenerdì 1 maggio"));
    EXPECT_EQ(labelText(window.get(), "Label1_2"), QStringLiteral("GIORNO INTERVENTO"));
    EXPECT_FALSE(get<QPushButton>("Command1")->isEnabled());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("mnu_compila"))->isEnabled());
    EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("manual_insert"))->isEnabled());
    // One dose a day, no schedule yet; the whole table listed, three lists side by side.
    EXPECT_TRUE(get<QRadioButton>("Option1_0")->isChecked());
    EXPECT_TRUE(boxText(window.get(), "Text3").isEmpty());
    const int all = get<QListWidget>("List2")->count();
    EXPECT_EQ(all, int(catalogue->from(QString()).size()));
    EXPECT_EQ(get<QListWidget>("List3")->count(), all);
    EXPECT_EQ(get<QListWidget>("List4")->count(), all);

    // Typing searches, in capitals, from the first match to the end.
    typeInto("Text2", QStringLiteral("fra"));
    EXPECT_EQ(boxText(window.get(), "Text2"), QStringLiteral("FRA"));
    EXPECT_TRUE(get<QListWidget>("List2")->item(0)->text().startsWith(QStringLiteral("FRAGMIN")));
    // Nothing found: the lists keep what they show.
    const int shown = get<QListWidget>("List2")->count();
    typeInto("Text2", QStringLiteral("ZZ"));
    EXPECT_EQ(get<QListWidget>("List2")->count(), shown);
    // The quick search by letter.
    click(window.get(), "Option3_8");
    EXPECT_TRUE(get<QListWidget>("List2")->item(0)->text().startsWith(QStringLiteral("INHIXA")));
    EXPECT_EQ(get<QWidget>("Option3_8")->toolTip(), QStringLiteral("RICERCA RAPIDA"));

    // A click on a product: its row on the three lists, its short text and units.
    window->chooseProduct(1);
    EXPECT_EQ(get<QListWidget>("List3")->currentRow(), 1);
    EXPECT_EQ(get<QListWidget>("List4")->currentRow(), 1);
    const HeparinProduct p = window->products().at(1);
    EXPECT_EQ(boxText(window.get(), "Text1"),
              p.shortDescription + QLatin1Char(' ') + QString::number(p.units()) + QLatin1Char('U'));
}

TEST_F(ChirurgiaTest, TheNumberBoxesTakeDigitsAndOneSeparator)
{
    typeInto("Text4_0", QStringLiteral("80.5,x"));
    EXPECT_EQ(boxText(window.get(), "Text4_0"), QStringLiteral("80,5"));
    EXPECT_TRUE(cues.played.contains(2));
    // Enter moves on to the height.
    QTest::keyClick(get<QLineEdit>("Text4_0"), Qt::Key_Return);
    EXPECT_TRUE(get<QLineEdit>("Text4_1")->hasFocus());
}

TEST_F(ChirurgiaTest, AnalysisThenTheDayOfTheOperation)
{
    // ESEGUI needs an analysis; a failed analysis points at the field.
    window->analizza();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("precisare valutazione del rischio trombotico"));
    EXPECT_TRUE(get<QRadioButton>("Option2_2")->hasFocus());
    fillForAnalysis();
    EXPECT_EQ(window->products().first().units(), 6000);
    window->analizza();
    ASSERT_TRUE(window->analysisDone()) << prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(get<QPushButton>("Command1")->isEnabled());
    EXPECT_TRUE(
        get<QPlainTextEdit>("Text5")->toPlainText().startsWith(QStringLiteral("Soggetto di sesso maschile")));
    // A high risk gives two injections a day, every twelve hours.
    EXPECT_TRUE(get<QRadioButton>("Option1_1")->isChecked());
    EXPECT_EQ(boxText(window.get(), "Text3"), QStringLiteral("ogni 12 ore"));

    // No day chosen, then 5 days ahead: refused. 6 days ahead: the plan.
    click(window.get(), "Command1");
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Indicare il giorno dell'intervento"));
    auto *days = get<QListWidget>("List1");
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualItemRect(days->item(4)).center());
    EXPECT_EQ(labelText(window.get(), "Label1_2"), QStringLiteral("sabato 7 marzo"));
    click(window.get(), "Command1");
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("Termini temporali indicati non sufficienti: salvo emergenze, "
                             "bisogna disporre di almeno 6 giorni!"));
    EXPECT_TRUE(choices.isEmpty());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualItemRect(days->item(5)).center());
    get<QCheckBox>("Check1")->setChecked(true);
    click(window.get(), "Command1");
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices[0].surgery, today.addDays(6));
    EXPECT_EQ(choices[0].dosesADay, 2);
    EXPECT_EQ(choices[0].schedule, QStringLiteral("ogni 12 ore"));
    EXPECT_TRUE(choices[0].checkOnSurgeryDay);
    EXPECT_FALSE(choices[0].checkBeforeHeparin);
    EXPECT_EQ(choices[0].productText, boxText(window.get(), "Text1"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ChirurgiaTest, AnotherProductNeedsAnotherAnalysis)
{
    fillForAnalysis();
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    window->chooseProduct(2);
    EXPECT_FALSE(window->analysisDone());
    EXPECT_FALSE(get<QPushButton>("Command1")->isEnabled());

    // A weak package: the question, and Cancel leaves ESEGUI off.
    typeInto("Text2", QStringLiteral("FRAXIPARINA 2"));
    window->chooseProduct(0);
    ASSERT_EQ(window->products().first().units(), 2850);
    get<QRadioButton>("Option2_2")->click();
    prompter.answer(PromptAnswer::Cancel);
    window->analizza();
    EXPECT_FALSE(window->analysisDone());
    EXPECT_FALSE(get<QPushButton>("Command1")->isEnabled());
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("richiesta conferma"));
}

TEST_F(ChirurgiaTest, TheAnalysisGoesToATextWindowAndTheClipboard)
{
    window->trasferisciAnalisi(); // nothing to transfer yet: no window
    fillForAnalysis();
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    ModalScript script;
    QString shown;
    script.then(QStringLiteral("analisi"), [&shown](QWidget *w) {
        shown = child<QPlainTextEdit>(w, QStringLiteral("testo"))->toPlainText();
        click(w, "chiudi");
    });
    window->trasferisciAnalisi();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Soggetto di sesso maschile")));
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
}

TEST_F(ChirurgiaTest, EssentialInstructionsAndCancel)
{
    window->findChild<QAction *>(QStringLiteral("mnu_essenziali"))->trigger();
    EXPECT_EQ(prompter.texts().last(),
              QStringLiteral("1 settare giorno intervento\n2 scegliere il farmaco\n3 indicare "
                             "tipo rischio\n4 inserire peso e altezza\n5 esegui"));
    click(window.get(), "Command2");
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(choices.isEmpty());
}

TEST_F(ChirurgiaTest, AChangedInputClearsTheAnalysis)
{
    bool labelled = false;
    for (const QLabel *label : window->findChildren<QLabel *>())
        labelled = labelled || label->text() == QStringLiteral("clearance creatinina (ml/min)");
    EXPECT_TRUE(labelled);
    // Each of the inputs the analysis reads: the plan waits for a new analysis.
    const std::function<void()> changes[] = {
        [&] { get<QRadioButton>("Option2_2")->click(); },
        [&] { typeInto("Text4_0", QStringLiteral("81")); },
        [&] { typeInto("Text4_1", QStringLiteral("1,76")); },
        [&] { typeInto("Text4_2", QStringLiteral("60")); },
        [&] { get<QRadioButton>("Option1_1")->click(); },
        [&] { window->chooseProduct(1); },
    };
    int n = 0;
    for (const auto &change : changes) {
        SCOPED_TRACE(n++);
        fillForAnalysis();
        window->analizza();
        ASSERT_TRUE(window->analysisDone()) << prompter.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(get<QPushButton>("Command1")->isEnabled());
        change();
        EXPECT_FALSE(window->analysisDone());
        EXPECT_FALSE(get<QPushButton>("Command1")->isEnabled());
        EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("mnu_compila"))->isEnabled());
        EXPECT_TRUE(get<QPlainTextEdit>("Text5")->toPlainText().isEmpty());
    }
    // The checks of the plan are read by ESEGUI and leave the analysis standing.
    fillForAnalysis();
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    for (const char *check : {"Check1", "Check2", "Check3"})
        get<QCheckBox>(check)->click();
    EXPECT_TRUE(window->analysisDone());
}

TEST_F(ChirurgiaTest, TheDoctorsInjectionsADayAndTheBleedingRiskReachThePlan)
{
    // The analysis chooses the injections a day by the risk...
    fillForAnalysis(); // high risk
    get<QRadioButton>("Option2_1")->click();
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    EXPECT_TRUE(get<QRadioButton>("Option1_0")->isChecked());
    get<QRadioButton>("Option2_0")->click();
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    EXPECT_TRUE(get<QRadioButton>("Option1_1")->isChecked());
    EXPECT_EQ(boxText(window.get(), "Text3"), QStringLiteral("ogni 12 ore"));

    // ...and keeps the doctor's own: once a day at high risk, with the daily dose; Clexane
    // T 6000 is short of it, and the doctor goes on.
    get<QRadioButton>("Option1_0")->click();
    EXPECT_EQ(boxText(window.get(), "Text3"), QStringLiteral("alle 10 del mattino"));
    prompter.answer(PromptAnswer::Ok);
    window->analizza();
    ASSERT_TRUE(window->analysisDone());
    EXPECT_TRUE(get<QRadioButton>("Option1_0")->isChecked());
    EXPECT_TRUE(get<QPlainTextEdit>("Text5")->toPlainText().contains(
        QStringLiteral("Con una sola somministrazione al giorno: circa 12250 U una volta al dì.")));
    get<QCheckBox>("Check3")->setChecked(true);
    auto *days = get<QListWidget>("List1");
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualItemRect(days->item(6)).center());
    click(window.get(), "Command1");
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices[0].dosesADay, 1);
    EXPECT_EQ(choices[0].risk, ThromboticRisk::High);
    EXPECT_TRUE(choices[0].highBleedingRisk);
}
