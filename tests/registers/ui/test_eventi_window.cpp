#include "ArchiveDb.h"
#include "Clock.h"
#include "EventiWindow.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EventiFixture : ::testing::Test {
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    FixedClock clock{QDate(2026, 3, 2)};
    std::unique_ptr<EventiWindow> window;
    const QString patient = QStringLiteral("BNCLRA60B41F205X");

    void open()
    {
        window = std::make_unique<EventiWindow>(archive->db(), patient, prompter, clock);
        window->show();
    }
    QListWidget *list() { return window->findChild<QListWidget *>(QStringLiteral("List1")); }
    QPushButton *button(const char *name)
    {
        return window->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QRadioButton *option(int i)
    {
        return window->findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(i));
    }
    QCheckBox *inactive() { return window->findChild<QCheckBox *>(QStringLiteral("Check1")); }
};

} // namespace

TEST_F(EventiFixture, ReportingTwiceDoesNotStoreADuplicate)
{
    ASSERT_TRUE(archive);
    open();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(button("Command2")->isVisible());
    option(1)->setChecked(true);
    prompter.answer(PromptAnswer::Ok);
    button("Command1")->click();
    EXPECT_EQ(prompter.messages().last().text,
              QStringLiteral("inserire l'evento  EVENTO EMORRAGICO\ndata: 02/03/2026\nnell'archivio?"));
    EXPECT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("EMO\t02/03/2026"));
    // the new event is now the one being edited: the button updates it
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("aggiorna"));
    prompter.answer(PromptAnswer::Ok);
    button("Command1")->click();
    EXPECT_EQ(prompter.messages().last().text, QStringLiteral("Aggiornare evento - EVENTO EMORRAGICO - ?"));
    EXPECT_EQ(AdverseEvents::forPatient(archive->db(), patient).size(), 1);

    // after "segnala nuovo evento" the button inserts again
    window->newEvent();
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("segnala evento"));
    prompter.answer(PromptAnswer::Cancel);
    button("Command1")->click();
    EXPECT_EQ(AdverseEvents::forPatient(archive->db(), patient).size(), 1); // Cancel stores nothing
    prompter.answer(PromptAnswer::Ok);
    button("Command1")->click();
    EXPECT_EQ(AdverseEvents::forPatient(archive->db(), patient).size(), 2);
}

TEST_F(EventiFixture, SelectingEventsShowsTheirState)
{
    AdverseEvents::insert(archive->db(),
                          {0, patient, QDate(2026, 1, 5), QStringLiteral("ISC"),
                           QStringLiteral("EVENTO ISCHEMICO"), QStringLiteral("TIA"), QStringLiteral("I")});
    AdverseEvents::insert(archive->db(),
                          {0, patient, QDate(2026, 2, 5), QStringLiteral("SDR"),
                           QStringLiteral("SOSPENSIONE FARMACO"), QString(), QStringLiteral("A")});
    open();
    ASSERT_EQ(list()->count(), 2);
    list()->setCurrentRow(0);
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_TRUE(inactive()->isChecked());
    EXPECT_TRUE(button("Command2")->isVisible());
    list()->setCurrentRow(1);
    EXPECT_TRUE(option(3)->isChecked());
    EXPECT_FALSE(inactive()->isChecked());
    EXPECT_EQ(window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(),
              QStringLiteral("non disponibile"));

    prompter.answer(PromptAnswer::Ok);
    button("Command2")->click();
    EXPECT_EQ(list()->count(), 1);
    EXPECT_FALSE(button("Command2")->isVisible());
    EXPECT_EQ(window->editedRowid(), 0);
}

TEST_F(EventiFixture, CalendarAcceptsTomorrowButNotLater)
{
    open();
    prompter.reply(QDate(2026, 3, 3));
    window->chooseDate();
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("03/03/2026"));
    prompter.reply(QDate(2026, 3, 4));
    window->chooseDate();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("data non proponibile..."));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("02/03/2026"));
}

TEST_F(EventiFixture, TheEventShownBeforeANewOneCanBeChosenAgain)
{
    AdverseEvents::insert(archive->db(),
                          {0, patient, QDate(2026, 1, 5), QStringLiteral("ISC"),
                           QStringLiteral("EVENTO ISCHEMICO"), QStringLiteral("TIA"), QStringLiteral("A")});
    open();
    list()->setCurrentRow(0);
    ASSERT_EQ(button("Command1")->text(), QStringLiteral("aggiorna"));
    window->newEvent();
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("segnala evento"));
    // A click on the same row shows it again.
    const QRect row = list()->visualItemRect(list()->item(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("aggiorna"));
    EXPECT_TRUE(option(0)->isChecked());
}

TEST_F(EventiFixture, AFailedUpdateOrDeletionIsReportedAndTheFormStays)
{
    const int rowid = AdverseEvents::insert(
        archive->db(), {0, patient, QDate(2026, 1, 5), QStringLiteral("ISC"),
                        QStringLiteral("EVENTO ISCHEMICO"), QStringLiteral("TIA"), QStringLiteral("A")});
    open();
    list()->setCurrentRow(0);
    // Another workstation deleted it meanwhile.
    ASSERT_TRUE(AdverseEvents::remove(archive->db(), rowid));
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    text->setPlainText(QStringLiteral("TIA con afasia"));
    prompter.answer(PromptAnswer::Ok);
    button("Command1")->click();
    EXPECT_TRUE(prompter.messages().last().text.startsWith(QStringLiteral("evento non aggiornato: ")))
        << qPrintable(prompter.messages().last().text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("TIA con afasia"));
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("aggiorna"));

    prompter.answer(PromptAnswer::Ok);
    button("Command2")->click();
    EXPECT_TRUE(prompter.messages().last().text.startsWith(QStringLiteral("evento non eliminato: ")));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("TIA con afasia"));
}
