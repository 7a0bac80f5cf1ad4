#include "ArchiveFixture.h"
#include "Database.h"
#include "WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

TEST(CalculationInWindow, F5ComposesTheReportOfAFreeCalculation)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_1", QStringLiteral("2,4"));
    f.type("Text1_2", QStringLiteral("3,8"));
    f.type("Text1_3", QStringLiteral("70"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    const QString report = f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("lunedì 2 marzo[ ]  \tsospendere"))) << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("prossimo controllo: ")));
    EXPECT_TRUE(report.contains(QStringLiteral("nuova : [31,25]"))); // the week given, never 31,3
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("nuova dose > 31,25 (-3,75 mg)"));
    EXPECT_EQ(f.cues.played.last(), 1);
}

TEST(CalculationInWindow, AMissingInrIsReportedAndNothingIsComposed)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    ASSERT_TRUE(f.open());
    f.type("Text1_0", QStringLiteral("35"));
    f.type("Text1_3", QStringLiteral("70"));
    f.prompter.answer(PromptAnswer::Yes); // previous INR missing: ignore it
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("ultimo valore INR assente o fuori range"));
    EXPECT_TRUE(f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText().isEmpty());
    EXPECT_TRUE(f.child(QStringLiteral("Text1_2"))->hasFocus());
}

TEST(CalculationInWindow, EnterInTheNewInrOfALoadedPatientCalculates)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    f.fill([](ArchiveDb &a) {
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("VRDGPP45A01F205Z"),
                                   .cognome = QStringLiteral("VERDI"),
                                   .nome = QStringLiteral("GIUSEPPE"),
                                   .nascita = QDate(1945, 1, 1)}));
        ASSERT_TRUE(addReading(a, QStringLiteral("VRDGPP45A01F205Z"), QDate(2026, 2, 2), 2.5, 35));
    });
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.window->loadPatient(QStringLiteral("VRDGPP45A01F205Z")));
    f.type("Text1_2", QStringLiteral("2,6"));
    QTest::keyClick(f.child(QStringLiteral("Text1_2")), Qt::Key_Return);
    const QString report = f.child<QTextEdit>(QStringLiteral("RichTextBox1"))->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Sig. VERDI GIUSEPPE"))) << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("confermato dosaggio precedente : [35]")))
        << qPrintable(report);
}

TEST(PatientCommandsInWindow, DeletingTheLoadedPatientResetsTheWindow)
{
    LocaleScope locale(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    f.fill([](ArchiveDb &a) {
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("VRDGPP45A01F205Z"),
                                   .cognome = QStringLiteral("VERDI"),
                                   .nome = QStringLiteral("GIUSEPPE")}));
        ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("BNCLRA60B41F205X"),
                                   .cognome = QStringLiteral("BIANCHI"),
                                   .nome = QStringLiteral("LAURA")}));
        ASSERT_TRUE(addReading(a, QStringLiteral("VRDGPP45A01F205Z"), QDate(2026, 2, 2), 2.5, 35));
    });
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.window->loadPatient(QStringLiteral("VRDGPP45A01F205Z")));
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("elimina_record"))->trigger();
    EXPECT_FALSE(f.session->pazienteCaricato);
    EXPECT_TRUE(f.child<QLineEdit>(QStringLiteral("Text2"))->text().isEmpty());
    EXPECT_EQ(f.session->archive()->database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toInt(),
              0);
    EXPECT_EQ(f.session->archive()->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toInt(),
              1);
}
