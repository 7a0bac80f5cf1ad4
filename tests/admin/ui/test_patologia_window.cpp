#include "CuePlayer.h"
#include "Indication.h"
#include "PatologiaWindow.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct Cues : CuePlayer {
    QList<int> played;
    void play(int cue) override { played << cue; }
};

struct PatologiaFixture : ::testing::Test {
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    Cues cues;
    std::unique_ptr<PatologiaWindow> window;

    void SetUp() override
    {
        ASSERT_TRUE(service);
        window = std::make_unique<PatologiaWindow>(service->db(), prompter, cues);
        window->show();
    }
    QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QListWidget *list() { return window->findChild<QListWidget *>(QStringLiteral("List1")); }
};

} // namespace

TEST_F(PatologiaFixture, NewIndicationIsCheckedThenStoredAndListed)
{
    const int before = list()->count();
    window->newRecord();
    QTest::keyClicks(box("txt_patologia"), QStringLiteral("Cardiopatia prova"));
    QTest::keyClicks(box("txt_min"), QStringLiteral("2.0"));   // a point becomes a comma
    EXPECT_EQ(box("txt_min")->text(), QStringLiteral("2,0"));
    QTest::keyClicks(box("txt_min"), QStringLiteral(","));     // a second comma is refused
    EXPECT_EQ(box("txt_min")->text(), QStringLiteral("2,0"));
    EXPECT_EQ(cues.played.last(), 3);
    QTest::keyClicks(box("txt_target"), QStringLiteral("2,5x"));
    EXPECT_EQ(box("txt_target")->text(), QStringLiteral("2,5"));
    QTest::keyClicks(box("txt_max"), QStringLiteral("2"));      // max equal to min

    EXPECT_FALSE(window->save());
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("range: massimo non accettabile"));
    box("txt_max")->clear();
    QTest::keyClicks(box("txt_max"), QStringLiteral("3,5"));
    EXPECT_TRUE(window->save());
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("Il nuovo record è stato archiviato"));
    EXPECT_EQ(list()->count(), before + 1);
    const Indication stored = IndicationStore(service->db()).find(window->currentId());
    EXPECT_EQ(stored.patologia, QStringLiteral("Cardiopatia prova"));
    EXPECT_DOUBLE_EQ(stored.max, 3.5);
}

TEST_F(PatologiaFixture, ArrowOnTheTargetStopsAtTheLimit)
{
    ASSERT_TRUE(window->loadRow(0));
    box("txt_target")->setFocus();
    QApplication::processEvents();
    box("txt_target")->setText(QStringLiteral("4,45"));
    window->stepRange(true);
    EXPECT_EQ(box("txt_target")->text(), QStringLiteral("4,5"));
    window->stepRange(true);
    EXPECT_EQ(box("txt_target")->text(), QStringLiteral("4,5"));
    EXPECT_TRUE(window->isChanged());
}

TEST_F(PatologiaFixture, ClosingWithChangesAsksAndCancelKeepsThem)
{
    ASSERT_TRUE(window->loadRow(0));
    EXPECT_FALSE(window->isChanged()); // loading is not a change
    QTest::keyClicks(box("txt_patologia"), QStringLiteral(" bis"));
    prompter.answer(PromptAnswer::Cancel);
    window->reject();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(box("txt_patologia")->text().endsWith(QStringLiteral(" bis")));

    prompter.answer(PromptAnswer::No);
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(IndicationStore(service->db()).all().first().patologia.endsWith(QStringLiteral(" bis")));
}

TEST_F(PatologiaFixture, DeletingWithNothingLoadedDeletesNothing)
{
    const int before = IndicationStore(service->db()).all().size();
    prompter.answer(PromptAnswer::Yes);
    window->deleteCurrent();
    EXPECT_EQ(IndicationStore(service->db()).all().size(), before);

    ASSERT_TRUE(window->loadRow(1));
    prompter.answer(PromptAnswer::Yes);
    window->deleteCurrent();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("record cancellato"));
    EXPECT_EQ(IndicationStore(service->db()).all().size(), before - 1);
    EXPECT_EQ(list()->count(), before - 1);
}

TEST_F(PatologiaFixture, PrintedRecordAndListReadBackFromPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    TempFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    window->setPrinterProvider([&printer] { return &printer; });

    auto text = [&](const QString &pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };

    ASSERT_TRUE(window->loadRow(0));
    printer.setOutputFileName(folder.file(QStringLiteral("scheda.pdf")));
    prompter.answer(PromptAnswer::Yes);
    window->printRecord();
    const QString record = text(folder.file(QStringLiteral("scheda.pdf")));
    EXPECT_TRUE(record.contains(QStringLiteral("Fibrillazione atriale"))) << qPrintable(record);
    // pdftotext gives each run of spaces back as one
    EXPECT_TRUE(QRegularExpression(QStringLiteral("range INR >\\s+min:2\\s+target: 2,5\\s+max: 3")).match(record).hasMatch())
        << qPrintable(record);

    printer.setOutputFileName(folder.file(QStringLiteral("lista.pdf")));
    prompter.answer(PromptAnswer::Yes);
    window->printList();
    const QString list = text(folder.file(QStringLiteral("lista.pdf")));
    EXPECT_TRUE(list.contains(QStringLiteral("Protesi valvolare meccanica mitralica"))) << qPrintable(list);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("mitralica\\s+2,5\\s+3\\s+3,5")).match(list).hasMatch())
        << qPrintable(list);
}
