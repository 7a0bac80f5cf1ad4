// A composed report is never lost without a word, a declined print stores nothing, the
// target's change and the readings browser keep the report in mind, and the doctor sees a
// stored reading at once.

#include "ArchiveFixture.h"
#include "PatientWorkflow.h"
#include "ReportWorkflow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QString kRossi = QStringLiteral("RSSMRA50C03H501X");
const QString kVerdi = QStringLiteral("VRDGPP45A01F205Z");
const QString kBianchi = QStringLiteral("BNCLCU70A01H501W");
const QString kMillewinCode = QString(22, QLatin1Char('7'));
const QString kQuestion = QStringLiteral(
    "Questo referto non è stato stampato e pertanto non è stato salvato.\n"
    "Premere [SI] per salvare, [No] per proseguire senza archiviazione, [Cancel] per annullare");

void patients(ArchiveDb &a)
{
    ASSERT_TRUE(
        addPatient(a, {.id = kRossi, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 1, 5), 2.9, 30));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 2, 2), 2.3, 30, 30));
    ASSERT_TRUE(addPatient(a, {.id = kVerdi,
                               .cognome = QStringLiteral("VERDI"),
                               .nome = QStringLiteral("GIUSEPPE"),
                               .milleImport = true,
                               .milleCodice = kMillewinCode}));
    ASSERT_TRUE(addReading(a, kVerdi, QDate(2026, 2, 2), 2.5, 35));
    // No readings, an adverse event still open.
    ASSERT_TRUE(addPatient(
        a, {.id = kBianchi, .cognome = QStringLiteral("BIANCHI"), .nome = QStringLiteral("LUCIA")}));
    a.ensureEventi();
    ASSERT_TRUE(a.database().exec(QStringLiteral("INSERT INTO eventi (id_cliente, data_evento, tipo_evento, "
                                                 "descr_breve, event_descr, status) VALUES (?, ?, 'EMO', "
                                                 "'epistassi', '', 'A')"),
                                  {kBianchi, QDate(2026, 2, 20)}));
}

void type(WindowFixture &f, const char *box, const QString &text)
{
    auto *w = f.child<QLineEdit>(QString::fromLatin1(box));
    w->setFocus();
    w->clear();
    QTest::keyClicks(w, text);
}

int readings(WindowFixture &f, const QString &id)
{
    QSqlQuery q(f.session->archive()->db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

struct ReportPathTest : ::testing::Test {
    LocaleScope locale{kItalian};
    WindowFixture f;
    void SetUp() override
    {
        f.fill(patients);
        ASSERT_TRUE(f.open());
        auto *printers = f.child<QComboBox>(QStringLiteral("Combo1"));
        printers->setCurrentIndex(printers->findText(QStringLiteral("File PDF")));
    }

    void calculate(const QString &id, const QString &inr = QStringLiteral("2,6"))
    {
        ASSERT_TRUE(f.window->loadPatient(id));
        type(f, "Text1_2", inr);
        f.window->action(QStringLiteral("genera_prospetto"))->trigger();
        ASSERT_TRUE(f.window->report().composed()) << qPrintable(f.prompter.texts().join(QLatin1Char('|')));
    }
    QTextEdit *reportBox() const { return f.child<QTextEdit>(QStringLiteral("RichTextBox1")); }
    bool asked(qsizetype from) const { return f.prompter.texts().mid(from).contains(kQuestion); }
};

} // namespace

TEST_F(ReportPathTest, EveryWayOfLeavingAReportAsksFirst)
{
    struct Path {
        const char *what;
        std::function<void(WindowFixture &)> leave;
        std::function<bool(WindowFixture &)> left; // true once the report's patient is gone
    };
    const auto otherPatient = [](WindowFixture &w) { return w.session->patient.currentId != kRossi; };
    const Path paths[] = {
        {"Enter in the patient list",
         [](WindowFixture &w) {
             auto *search = w.child<QLineEdit>(QStringLiteral("Text4"));
             search->setText(QStringLiteral("VERDI"));
             auto *list = w.child<QTableView>(QStringLiteral("g1"));
             list->setFocus();
             list->setCurrentIndex(list->model()->index(0, 0));
             QTest::keyClick(list, Qt::Key_Return);
         },
         otherPatient},
        {"the toolbar's azzera",
         [](WindowFixture &w) { w.child<QToolButton>(QStringLiteral("Picture1_7"))->click(); },
         [](WindowFixture &w) { return !w.session->pazienteCaricato; }},
        {"a patient code from the command line",
         [](WindowFixture &w) {
             w.session->commandLine = kMillewinCode;
             w.window->activate();
         },
         otherPatient},
        {"a new target",
         [](WindowFixture &w) {
             auto *target = w.child<QLineEdit>(QStringLiteral("Text5"));
             target->setFocus();
             target->selectAll();
             QTest::keyClick(target, Qt::Key_3);
         },
         [](WindowFixture &w) { return !w.window->report().composed(); }},
    };
    for (const Path &p : paths) {
        SCOPED_TRACE(p.what);
        // Cancel: the report and its patient stay.
        calculate(kRossi);
        qsizetype before = f.prompter.messages().size();
        f.prompter.answer(PromptAnswer::Cancel);
        p.leave(f);
        EXPECT_TRUE(asked(before));
        EXPECT_FALSE(p.left(f));
        EXPECT_TRUE(f.window->report().composed());
        EXPECT_EQ(f.session->patient.currentId, kRossi);
        // No: the way goes on, nothing stored.
        before = f.prompter.messages().size();
        f.prompter.answer(PromptAnswer::No);
        p.leave(f);
        EXPECT_TRUE(asked(before));
        EXPECT_TRUE(p.left(f));
        EXPECT_EQ(readings(f, kRossi), 2);
        f.prompter.setDefaultAnswer(PromptAnswer::No);
        f.window->azzera_modulo();
        f.child<QLineEdit>(QStringLiteral("Text5"))->setText(QStringLiteral("2,5"));
        f.prompter.setDefaultAnswer(std::nullopt);
    }
}

TEST_F(ReportPathTest, ANewTargetClearsTheRangeOfTheLoadedPatient)
{
    // Range 2-3 from the record; target 3,0 typed: 2,2 is out of the new range.
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    type(f, "Text5", QStringLiteral("3,0"));
    EXPECT_EQ(f.session->calc.range_min, 0);
    type(f, "Text1_2", QStringLiteral("2,2"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
    EXPECT_FLOAT_EQ(f.session->calc.range_min, 2.5f);
    EXPECT_FALSE(f.session->calc.in_range);

    // The arrows too, with the question first; Cancel puts the target back.
    const QString before = f.child<QLineEdit>(QStringLiteral("Text5"))->text();
    f.prompter.answer(PromptAnswer::Cancel);
    f.child<QPushButton>(QStringLiteral("Command2_1"))->click();
    EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("Text5"))->text(), before);
    EXPECT_TRUE(f.window->report().composed());
    f.prompter.answer(PromptAnswer::No);
    f.child<QPushButton>(QStringLiteral("Command2_1"))->click();
    EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("Text5"))->text(), QStringLiteral("3,1"));
    EXPECT_FALSE(f.window->report().composed());
    EXPECT_EQ(f.session->calc.range_max, 0);
}

TEST_F(ReportPathTest, ADeclinedOrFailedPrintStoresNothing)
{
    struct Case {
        const char *what;
        std::function<void(ScriptedPrompter &)> script; // the question, then the PDF file
        bool failureShown;
    };
    const Case cases[] = {
        {"No at the question", [](ScriptedPrompter &p) { p.answer(PromptAnswer::No); }, false},
        {"Cancel at the question", [](ScriptedPrompter &p) { p.answer(PromptAnswer::Cancel); }, false},
        {"the PDF file not chosen",
         [](ScriptedPrompter &p) { p.answer(PromptAnswer::Yes).reply(QVariant()); }, false},
        {"a PDF file that cannot be written",
         [](ScriptedPrompter &p) {
             p.answer(PromptAnswer::Yes).reply(QStringLiteral("/nonexistent-folder/referto.pdf"));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        calculate(kRossi);
        // Both views of the report.
        for (bool page : {true, false}) {
            if (page != f.window->report().pageViewShown())
                f.child<QPushButton>(QStringLiteral("Command3"))->click();
            const qsizetype before = f.prompter.messages().size();
            c.script(f.prompter);
            f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
            EXPECT_EQ(readings(f, kRossi), 2) << "page " << page;
            EXPECT_FALSE(f.window->report().saved());
            bool failure = false;
            for (const QString &t : f.prompter.texts().mid(before))
                failure = failure || t.startsWith(QStringLiteral("problemi con la stampante..."));
            EXPECT_EQ(failure, c.failureShown) << "page " << page;
        }
        f.prompter.answer(PromptAnswer::No);
        f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    }
}

TEST_F(ReportPathTest, AStoredReadingShowsAtOnce)
{
    calculate(kRossi);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("02/02/2026"));
    f.prompter.answer(PromptAnswer::Yes).reply(f.folder.file(QStringLiteral("referto.pdf")));
    f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
    EXPECT_EQ(readings(f, kRossi), 3);
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("02/03/2026"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("rilievo archiviato: INR 2,6 del 02/03/2026"));
}

TEST_F(ReportPathTest, AFreeCalculationPromisesNoStoring)
{
    type(f, "Text1_0", QStringLiteral("35"));
    type(f, "Text1_1", QStringLiteral("2,4"));
    type(f, "Text1_3", QStringLiteral("70"));
    type(f, "Text1_2", QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
    f.prompter.answer(PromptAnswer::Cancel);
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    const QString text = f.prompter.messages().last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("non è in archivio"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("[SI] per salvare")));
    EXPECT_TRUE(f.window->report().composed());
    f.prompter.answer(PromptAnswer::Yes);
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    EXPECT_FALSE(f.window->report().composed());
}

TEST_F(ReportPathTest, AfterTheReadingsChangedTheReportCanStay)
{
    calculate(kRossi);
    const QString report = reportBox()->toPlainText();
    // A past reading added meanwhile (as the readings browser would), dated later than
    // the last one loaded.
    ASSERT_TRUE(f.session->archive()->database().exec(
        QStringLiteral(
            "INSERT INTO rilievi (id, data, valore, dose_pre, dose_new) VALUES (?, ?, 2.8, 30, 30)"),
        {kRossi, QDate(2026, 2, 23)}));

    f.prompter.answer(PromptAnswer::Cancel);
    f.window->patients().reloadAfterReadingsChanged();
    EXPECT_EQ(reportBox()->toPlainText(), report);
    EXPECT_TRUE(f.window->report().composed());
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("23/02/2026"));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label3_1"))->text(), QStringLiteral("49"));

    f.prompter.answer(PromptAnswer::No);
    f.window->patients().reloadAfterReadingsChanged();
    EXPECT_FALSE(f.window->report().composed());
    EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("Text1_1"))->text(), QStringLiteral("2,8"));
}

TEST_F(ReportPathTest, APatientWithoutReadingsShowsHisOpenEvent)
{
    ASSERT_TRUE(f.window->loadPatient(kBianchi));
    EXPECT_FALSE(f.child<QToolButton>(QStringLiteral("Picture1_12"))->isHidden());
    EXPECT_TRUE(
        f.child<QToolButton>(QStringLiteral("Picture1_12"))->toolTip().contains(QStringLiteral("epistassi")));
    EXPECT_TRUE(f.child<QLineEdit>(QStringLiteral("Text1_0"))->text().isEmpty());
}

TEST_F(ReportPathTest, BackFromAWindowTheListFollowsTheSearchBox)
{
    auto *search = f.child<QLineEdit>(QStringLiteral("Text4"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("VER"));
    auto *list = f.child<QTableView>(QStringLiteral("g1"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    f.window->activate();
    EXPECT_EQ(list->model()->rowCount(), 1);
    search->clear();
    f.window->activate();
    EXPECT_EQ(list->model()->rowCount(), 3);
}
