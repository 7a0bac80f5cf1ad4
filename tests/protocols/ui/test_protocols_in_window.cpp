// "Situazioni speciali" in the main window: a starting scheme stored once with its
// control day, the surgery plan as the report with its reading stored when printed.

#include "ArchiveFixture.h"
#include "ChirurgiaWindow.h"
#include "PageView.h"
#include "ReportWorkflow.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextEdit>

namespace {

const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QString kRossi = QStringLiteral("RSSMRA50C03H501X");
const QString kNuovo = QStringLiteral("NVOPZN60A01H501Q");
const QString kQuestion = QStringLiteral(
    "Questo referto non è stato stampato e pertanto non è stato salvato.\n"
    "Premere [SI] per salvare, [No] per proseguire senza archiviazione, [Cancel] per annullare");

/// Rossi: warfarin, 30 mg/week, last INR 2.3. Nuovo: acenocoumarol, no readings, born
/// 1950 (75 years old).
void patients(ArchiveDb &a)
{
    ASSERT_TRUE(
        addPatient(a, {.id = kRossi, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 1, 5), 2.9, 30));
    ASSERT_TRUE(addReading(a, kRossi, QDate(2026, 2, 2), 2.3, 30, 30));
    ASSERT_TRUE(addPatient(a, {.id = kNuovo,
                               .cognome = QStringLiteral("NUOVO"),
                               .nome = QStringLiteral("PAZIENTE"),
                               .acenocoumarol = true}));
}

struct StoredReading {
    int count = 0;
    double valore = 0, dosePre = 0, doseNew = 0;
    int intervallo = 0;
    QDate data, nextCheck;
};

struct ProtocolWindowTest : ::testing::Test {
    LocaleScope locale{kItalian};
    WindowFixture f;
    void SetUp() override
    {
        f.fill(patients);
        ASSERT_TRUE(f.open());
        auto *printers = f.child<QComboBox>(QStringLiteral("Combo1"));
        printers->setCurrentIndex(printers->findText(QStringLiteral("File PDF")));
    }

    // The patient's latest reading by entry.
    StoredReading latest(const QString &id)
    {
        StoredReading r;
        QSqlQuery q(f.session->archive()->db());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"));
        q.addBindValue(id);
        if (q.exec() && q.next())
            r.count = q.value(0).toInt();
        q.prepare(
            QStringLiteral("SELECT valore, dose_pre, dose_new, intervallo, data, next_check FROM rilievi "
                           "WHERE id = ? ORDER BY codice DESC"));
        q.addBindValue(id);
        if (q.exec() && q.next()) {
            r.valore = q.value(0).toDouble();
            r.dosePre = q.value(1).toDouble();
            r.doseNew = q.value(2).toDouble();
            r.intervallo = q.value(3).toInt();
            r.data = q.value(4).toDate();
            r.nextCheck = q.value(5).toDate();
        }
        return r;
    }
    QString box(const char *name) const { return f.child<QLineEdit>(QString::fromLatin1(name))->text(); }
    QTextEdit *reportBox() const { return f.child<QTextEdit>(QStringLiteral("RichTextBox1")); }
    void print(const char *pdf)
    {
        f.prompter.answer(PromptAnswer::Yes).reply(f.folder.file(QString::fromLatin1(pdf)));
        f.window->action(QStringLiteral("stampa_prospetto"))->trigger();
    }

    // Drives the surgery window as a doctor would: day 7 ahead (Monday 9 March),
    // Clexane 6000, high risk, 80 kg, 1.75 m, the analysis, ESEGUI.
    static void planSurgery(QWidget *w)
    {
        auto *days = child<QListWidget>(w, QStringLiteral("List1"));
        Q_EMIT days->itemClicked(days->item(6));
        auto *search = child<QLineEdit>(w, QStringLiteral("Text2"));
        search->setText(QStringLiteral("CLEXANE T 6"));
        Q_EMIT search->textEdited(search->text());
        Q_EMIT search->returnPressed();
        child<QRadioButton>(w, QStringLiteral("Option2_0"))->click();
        child<QLineEdit>(w, QStringLiteral("Text4_0"))->setText(QStringLiteral("80"));
        child<QLineEdit>(w, QStringLiteral("Text4_1"))->setText(QStringLiteral("1,75"));
        click(w, "Command3");
        click(w, "Command1");
    }
};

} // namespace

TEST_F(ProtocolWindowTest, TheSpecialSituationsAreAvailable)
{
    for (const char *name : {"avvio_ordinario", "avvio_rapido", "chirurgia", "aggiornamento_prontuario"})
        EXPECT_TRUE(f.window->action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(ProtocolWindowTest, AStartingSchemeIsStoredOnceWithItsControlDay)
{
    ASSERT_TRUE(f.window->loadPatient(kNuovo));
    ASSERT_EQ(box("Text1_3"), QStringLiteral("75"));
    f.window->action(QStringLiteral("avvio_ordinario"))->trigger();

    // Over 70 with acenocoumarol: half a 4 mg tablet a day, 14 mg a week.
    EXPECT_EQ(box("Text1_0"), QStringLiteral("14"));
    EXPECT_EQ(box("Text1_1"), QStringLiteral("1"));
    EXPECT_EQ(box("Text1_2"), QStringLiteral("1"));
    const QString text = reportBox()->toPlainText();
    // Half a tablet up to the control day; from it on the dose waits for the INR.
    EXPECT_EQ(text.count(QStringLiteral("mezza compressa")), 3);
    EXPECT_EQ(text.count(QStringLiteral("dose secondo il risultato dell'INR del giovedì 5 marzo")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("prossimo controllo: giovedì 5 marzo 2026")));
    EXPECT_TRUE(f.window->report().composed());
    EXPECT_TRUE(f.window->report().pageViewShown());
    EXPECT_TRUE(
        f.window->report().pageText().contains(QStringLiteral("Avvio Trattamento con <b>SINTROM</b>")));

    StoredReading r = latest(kNuovo);
    EXPECT_EQ(r.count, 1);
    EXPECT_DOUBLE_EQ(r.valore, 1);
    EXPECT_DOUBLE_EQ(r.dosePre, 0);
    EXPECT_DOUBLE_EQ(r.doseNew, 14);
    EXPECT_EQ(r.intervallo, 3);
    EXPECT_EQ(r.data, QDate(2026, 3, 2));
    EXPECT_EQ(r.nextCheck, QDate(2026, 3, 5));
    EXPECT_EQ(f.child<QLabel>(QStringLiteral("Label1_7"))->text(),
              QStringLiteral("rilievo archiviato: INR 1 del 02/03/2026"));

    // Printing it stores nothing more, and nothing is asked on the way out.
    print("avvio.pdf");
    EXPECT_TRUE(QFile::exists(f.folder.file(QStringLiteral("avvio.pdf"))));
    EXPECT_EQ(latest(kNuovo).count, 1);
    const qsizetype before = f.prompter.messages().size();
    f.window->action(QStringLiteral("nuovo_calcolo"))->trigger();
    EXPECT_FALSE(f.prompter.texts().mid(before).contains(kQuestion));
}

TEST_F(ProtocolWindowTest, AStartingSchemeWithoutAgeOrWithoutPatient)
{
    f.window->action(QStringLiteral("avvio_rapido"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral("specificare età del soggetto nell'apposita casella, o meglio "
                             "archiviare il paziente"));
    EXPECT_FALSE(f.window->report().composed());

    // A free patient: the document, nothing stored.
    f.child<QLineEdit>(QStringLiteral("Text1_3"))->setText(QStringLiteral("60"));
    f.child<QLineEdit>(QStringLiteral("Text2"))->setText(QStringLiteral("BIANCHI ANNA"));
    f.window->action(QStringLiteral("avvio_rapido"))->trigger();
    EXPECT_TRUE(f.window->report().composed());
    EXPECT_EQ(box("Text1_0"), QStringLiteral("70"));
    EXPECT_EQ(box("Text1_2"), QStringLiteral("1,0"));
    EXPECT_EQ(reportBox()->toPlainText().count(QStringLiteral("due compresse")), 2);
    EXPECT_TRUE(f.window->report().pageText().contains(QStringLiteral("BIANCHI ANNA")));
    EXPECT_EQ(latest(kRossi).count, 2);
}

TEST_F(ProtocolWindowTest, AStartingSchemeOverAnUnprintedReportAsksFirst)
{
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    f.child<QLineEdit>(QStringLiteral("Text1_2"))->setText(QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
    const QString report = reportBox()->toPlainText();
    f.prompter.answer(PromptAnswer::Cancel);
    f.window->action(QStringLiteral("avvio_ordinario"))->trigger();
    EXPECT_EQ(f.prompter.messages().last().text, kQuestion);
    EXPECT_EQ(reportBox()->toPlainText(), report);
    EXPECT_EQ(latest(kRossi).count, 2);
}

TEST_F(ProtocolWindowTest, TheSurgeryPlanBecomesTheReportAndIsStoredWhenPrinted)
{
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    ASSERT_EQ(box("Text1_1"), QStringLiteral("2,3"));
    ASSERT_EQ(box("Text1_0"), QStringLiteral("30"));
    ModalScript script;
    script.then(QStringLiteral("chirurgia"), [](QWidget *w) { planSurgery(w); });
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    ASSERT_EQ(script.remaining(), 0);
    ASSERT_TRUE(f.window->report().composed()) << f.prompter.texts().join(QLatin1Char('|')).toStdString();

    // The document: title in larger bold italics, the eight days, the control test on
    // Wednesday 11 March (Monday + 2).
    const QString text = reportBox()->toPlainText();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Programma per sospensione protetta del trattamento anticoagulante")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sig. ROSSI MARIO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Eseguire un test di controllo  mercoledì 11 marzo")));
    EXPECT_EQ(text.count(QStringLiteral("sospendere Coumadin")), 5);
    QTextCursor title(reportBox()->document());
    title.setPosition(int(text.indexOf(QStringLiteral("Programma"))) + 1);
    EXPECT_TRUE(title.charFormat().fontItalic());
    EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.charFormat().fontPointSize(), 14);
    EXPECT_TRUE(
        f.window->report().pageText().contains(QStringLiteral("Sospensione protetta del trattamento con")));
    // Nothing stored until it is printed.
    EXPECT_EQ(latest(kRossi).count, 2);

    // Without a weekly dose in its box nothing is stored.
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.child<QLineEdit>(QStringLiteral("Text1_0"))->clear();
    print("senza_dose.pdf");
    EXPECT_TRUE(f.prompter.texts().contains(QStringLiteral("dose corrente non specificata o non valida!")));
    EXPECT_TRUE(f.child<QLineEdit>(QStringLiteral("Text1_0"))->hasFocus());
    EXPECT_EQ(latest(kRossi).count, 2);

    // With it: the last stored INR, the dose as both doses, the control test.
    f.child<QLineEdit>(QStringLiteral("Text1_0"))->setText(QStringLiteral("30"));
    print("chirurgia.pdf");
    StoredReading r = latest(kRossi);
    EXPECT_EQ(r.count, 3);
    EXPECT_DOUBLE_EQ(r.valore, 2.3);
    EXPECT_DOUBLE_EQ(r.dosePre, 30);
    EXPECT_DOUBLE_EQ(r.doseNew, 30);
    EXPECT_EQ(r.nextCheck, QDate(2026, 3, 11));
    EXPECT_EQ(r.intervallo, 9);
    // Printed again: nothing more.
    print("chirurgia2.pdf");
    EXPECT_EQ(latest(kRossi).count, 3);
}

TEST_F(ProtocolWindowTest, TheSurgeryEntryAndACancelledWindow)
{
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(),
              QStringLiteral(
                  "funzione disponibile solo per pazienti in archivio e con un valore INR di riferimento"));
    // A patient without readings has no reference INR.
    ASSERT_TRUE(f.window->loadPatient(kNuovo));
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("valore INR inattendibile o fuori range"));

    // The restart is a dose calculation: a target out of its range is refused.
    ASSERT_TRUE(f.window->loadPatient(kRossi));
    f.child<QLineEdit>(QStringLiteral("Text5"))->setText(QStringLiteral("0"));
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    EXPECT_EQ(f.prompter.texts().last(), QStringLiteral("target INR  (0 )  fuori dal range previsto"));
    f.child<QLineEdit>(QStringLiteral("Text5"))->setText(QStringLiteral("2,5"));

    // Over an unprinted report the question comes first; a cancelled window leaves the
    // report as it was.
    f.child<QLineEdit>(QStringLiteral("Text1_2"))->setText(QStringLiteral("2,6"));
    f.window->action(QStringLiteral("genera_prospetto"))->trigger();
    ASSERT_TRUE(f.window->report().composed());
    const QString report = reportBox()->toPlainText();
    f.prompter.answer(PromptAnswer::Cancel);
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    EXPECT_EQ(f.prompter.messages().last().text, kQuestion);
    ModalScript script;
    script.then(QStringLiteral("chirurgia"), [](QWidget *w) { click(w, "Command2"); });
    f.prompter.answer(PromptAnswer::No);
    f.window->action(QStringLiteral("chirurgia"))->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(reportBox()->toPlainText(), report);
    EXPECT_TRUE(f.window->report().composed());
}
