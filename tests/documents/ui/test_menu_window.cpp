#include "MenuWindow.h"
#include "RtfWriter.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "SnippetMenu.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct MenuFixture {
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    std::unique_ptr<MenuWindow> window;

    MenuFixture()
    {
        for (int i = 0; i < SnippetMenu::Count; ++i) {
            ConfigRecord r = service->record(SnippetMenu::FirstRecord + i);
            r.number = SnippetMenu::FirstRecord + i;
            r.testo = QStringLiteral("voce %1").arg(i + 1);
            r.descrizione = QStringLiteral("testo della voce %1").arg(i + 1);
            service->writeRecord(r);
        }
    }
    void open()
    {
        window = std::make_unique<MenuWindow>(*service, prompter, QStringLiteral("File PDF"), PageMargins{});
        window->show();
    }
    QListWidget *list() const { return window->findChild<QListWidget *>(QStringLiteral("lstItems")); }
    QTextEdit *editor() const { return window->findChild<QTextEdit *>(QStringLiteral("rtf1")); }
    QAction *action(const char *name) const
    {
        return window->findChild<QAction *>(QString::fromLatin1(name));
    }
    ConfigRecord stored(int entry) const { return service->record(SnippetMenu::FirstRecord + entry); }
    void selectText(int from, int to) const
    {
        QTextCursor c(editor()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    double sizeAt(int position) const
    {
        QTextCursor c(editor()->document());
        c.setPosition(position);
        return c.charFormat().fontPointSize();
    }
};

} // namespace

TEST(MenuWindow, OpensOnTheFirstEntryAndWritesEachEntryBackWhenAnotherIsChosen)
{
    MenuFixture f;
    f.open();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral(" -  Menù personalizzato"));
    ASSERT_EQ(f.list()->count(), 9);
    EXPECT_EQ(f.list()->currentRow(), 0);
    EXPECT_EQ(f.list()->item(0)->text(), QStringLiteral("voce 1"));
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo della voce 1"));

    // The third entry changed, then the fifth chosen: record 23 holds the new text.
    f.list()->setCurrentRow(2);
    f.editor()->setPlainText(QStringLiteral("nuovo testo"));
    f.list()->setCurrentRow(4);
    EXPECT_EQ(f.stored(2).descrizione, QStringLiteral("nuovo testo"));
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo della voce 5"));
}

TEST(MenuWindow, FormattingIsNotKeptWithTheEntry)
{
    MenuFixture f;
    f.open();
    f.list()->setCurrentRow(1);
    f.selectText(0, 5);
    f.action("grassetto")->trigger();
    f.action("rosso")->trigger();
    EXPECT_GE(f.editor()->textCursor().charFormat().fontWeight(), QFont::Bold);
    f.list()->setCurrentRow(3);
    f.list()->setCurrentRow(1);
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo della voce 2"));
    QTextCursor c(f.editor()->document());
    c.setPosition(2);
    EXPECT_LT(c.charFormat().fontWeight(), QFont::Bold);
}

TEST(MenuWindow, ARenamedEntryIsStoredWhenTheWindowCloses)
{
    MenuFixture f;
    f.open();
    f.list()->setCurrentRow(6);
    f.prompter.reply(QStringLiteral("Dieta e vitamina K"));
    f.window->rinomina();
    f.prompter.reply(QString()); // an empty answer keeps the title
    f.window->rinomina();
    f.window->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(f.stored(6).testo, QStringLiteral("Dieta e vitamina K"));
    EXPECT_EQ(f.stored(6).descrizione, QStringLiteral("testo della voce 7"));
}

TEST(MenuWindow, SizesGrowAndShrinkWithinTheirLimits)
{
    MenuFixture f;
    f.open();
    f.editor()->selectAll();
    QTextCharFormat four;
    four.setFontPointSize(4);
    f.editor()->mergeCurrentCharFormat(four);
    f.action("riduci")->trigger();
    EXPECT_EQ(f.sizeAt(3), 3.0);
    f.action("riduci")->trigger();
    EXPECT_EQ(f.sizeAt(3), 3.0);
    // A selection of mixed sizes counts as 9 points.
    f.selectText(0, 2);
    QTextCharFormat twelve;
    twelve.setFontPointSize(12);
    f.editor()->mergeCurrentCharFormat(twelve);
    f.editor()->selectAll();
    f.action("ingrandisci")->trigger();
    EXPECT_EQ(f.sizeAt(1), 10.0);
    EXPECT_EQ(f.sizeAt(8), 10.0);
    EXPECT_EQ(SnippetMenu::reduced(std::nullopt), 8.0);
    EXPECT_EQ(SnippetMenu::reduced(2.0), 3.0);
    EXPECT_EQ(SnippetMenu::enlarged(std::nullopt), 10.0);
}

TEST(MenuWindow, CopyTakesTheWholeTextCutTakesTheSelection)
{
    MenuFixture f;
    f.open();
    f.selectText(0, 5);
    f.action("copia")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("testo della voce 1"));
    f.selectText(0, 6);
    f.action("taglia")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("testo "));
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("della voce 1"));
}

TEST(MenuWindow, CancellaTuttoAsksOnlyWhenThereIsText)
{
    MenuFixture f;
    f.open();
    f.prompter.answer(PromptAnswer::Yes);
    f.action("cancella_tutto")->trigger();
    EXPECT_EQ(f.prompter.texts(), QStringList{QStringLiteral("cancellare tutto?")});
    EXPECT_TRUE(f.editor()->toPlainText().isEmpty());
    f.action("cancella_tutto")->trigger(); // nothing scripted: a question would fail
    EXPECT_EQ(f.prompter.texts().size(), 1);
}

TEST(MenuWindow, RtfFilesAreWrittenAndReadAndFailuresAreSaid)
{
    TempFolder folder;
    MenuFixture f;
    f.open();
    f.selectText(0, 5);
    f.action("grassetto")->trigger();
    const QString file = folder.file(QStringLiteral("istruzioni"));
    f.prompter.reply(file);
    EXPECT_TRUE(f.window->salva());
    QFile written(file + QStringLiteral(".rtf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray rtf = written.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\b"));

    // "&Apri" answered Yes with a short changed text goes straight to the file.
    f.editor()->setPlainText(QStringLiteral("breve"));
    f.prompter.answer(PromptAnswer::Yes).reply(QString(file + QStringLiteral(".rtf")));
    f.window->apri();
    // (the file dialogs are recorded as "<file>": the save before, the open after)
    EXPECT_EQ(f.prompter.texts(), (QStringList{QStringLiteral("<file>"), QStringLiteral("Salvare il testo ?"),
                                               QStringLiteral("<file>")}));
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo della voce 1"));
    EXPECT_TRUE(f.window->changed());

    // A file that cannot be read or written is named, the text stays.
    f.prompter.answer(PromptAnswer::No).reply(folder.file(QStringLiteral("manca.rtf")));
    f.window->apri();
    EXPECT_TRUE(f.prompter.texts().last().startsWith(QStringLiteral("Il file non può essere letto:")));
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo della voce 1"));
    f.prompter.reply(folder.file(QStringLiteral("nessuna/cartella/x.rtf")));
    EXPECT_FALSE(f.window->salva());
    EXPECT_TRUE(f.prompter.texts().last().startsWith(QStringLiteral("Il file non è stato salvato:")));
}

TEST(MenuWindow, AMissingRecordShowsAnEmptyTitleAndIsCreatedOnTheFirstWrite)
{
    MenuFixture f;
    QSqlQuery(f.service->db()).exec(QStringLiteral("DELETE FROM messaggi WHERE numero = 24"));
    ASSERT_FALSE(f.stored(3).found);
    f.open();
    EXPECT_EQ(f.list()->item(3)->text(), QString());
    f.list()->setCurrentRow(3);
    EXPECT_TRUE(f.editor()->toPlainText().isEmpty());
    f.editor()->setPlainText(QStringLiteral("nuova voce"));
    f.window->accept();
    EXPECT_TRUE(f.stored(3).found);
    EXPECT_EQ(f.stored(3).descrizione, QStringLiteral("nuova voce"));
}

TEST(MenuWindow, TheHelpEntryOpensItsDocument)
{
    MenuFixture f;
    f.open();
    QString opened;
    f.window->setHelpOpener([&](const QString &document) { opened = document; });
    f.action("impostare_voci")->trigger();
    EXPECT_EQ(opened, QStringLiteral("menu.htm"));
}

TEST(MenuWindow, ATextTheDatabaseRefusesIsSaidAndStaysInTheEditor)
{
    MenuFixture f;
    f.open();
    f.editor()->setPlainText(QStringLiteral("testo da non perdere"));
    ASSERT_TRUE(QSqlQuery(f.service->db()).exec(QStringLiteral("PRAGMA query_only = ON")));
    f.list()->setCurrentRow(2);
    ASSERT_EQ(f.prompter.texts().size(), 1);
    EXPECT_TRUE(
        f.prompter.texts().first().startsWith(QStringLiteral("La voce \"voce 1\" non è stata salvata")));
    EXPECT_EQ(f.list()->currentRow(), 0);
    EXPECT_EQ(f.editor()->toPlainText(), QStringLiteral("testo da non perdere"));
    ASSERT_TRUE(QSqlQuery(f.service->db()).exec(QStringLiteral("PRAGMA query_only = OFF")));
    f.list()->setCurrentRow(2);
    EXPECT_EQ(f.stored(0).descrizione, QStringLiteral("testo da non perdere"));
}
