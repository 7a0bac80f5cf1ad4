/*
 * Drives ArcnewWindow, the dialog that creates or edits a patient, through real widget events, and
 * then checks the archive. Each test builds the window with make(), opens it with startNew or
 * startEdit, and then show() waits until the window is active, because the focus and key checks
 * depend on that. The fixture gives the window an archive file in a temporary folder, an in-memory
 * service database, a scripted prompter that records every message, a cue recorder and a clock
 * fixed at 2026-03-10. Widgets are looked up by object name. The tests cover validation, duplicate
 * tax codes, loading and BMI, moving a patient's rows to a new tax code, cancelling, key filters,
 * notes formatting, the clipboard, menus and help pages.
 */
#include "ArchiveFixture.h"
#include "ArcnewNotes.h"
#include "ArcnewWindow.h"
#include "Clock.h"
#include "CuePlayer.h"
#include "FakeDesktop.h"
#include "PatientRecordStore.h"
#include "RichText.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Records each cue number instead of playing it, so a test can check, for example, that a refused
// separator played cue 2.
struct Cues : CuePlayer {
    QList<int> played;
    void play(int cue) override { played << cue; }
};

// The second tax code is needed wherever two patients must coexist, such as the second pass of the
// BMI loop.
const QString kTax = QStringLiteral("RSSMRA50H15H501X");
const QString kOtherTax = QStringLiteral("BNCLRA60B41F205X");

struct ArcnewFixture : ::testing::Test {
    TempFolder folder;
    // A real file in the temporary folder, not ":memory:"; it lives as long as the fixture.
    std::unique_ptr<ArchiveDb> archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    ScriptedPrompter prompter;
    Cues cues;
    // Fixes today's date: a new or reactivated patient gets 2026-03-10 as dataAvvio, and a birth
    // date of 11-03-2026 counts as tomorrow.
    FixedClock clock{QDate(2026, 3, 10)};
    std::unique_ptr<ArcnewWindow> window;

    // An ASSERT in SetUp ends the test before any window is built on a missing database.
    void SetUp() override
    {
        ASSERT_TRUE(archive);
        ASSERT_TRUE(service);
    }
    void make()
    {
        // "MED1" is the code that a saved patient gets as doctorCode, and the comma is the decimal
        // separator, which is why the ranges show as "2,0".
        window = std::make_unique<ArcnewWindow>(*archive, service->db(), prompter, cues, clock,
                                                QStringLiteral("MED1"), QLatin1Char(','));
    }
    void openNew()
    {
        make();
        window->startNew();
        show();
    }
    bool openEdit(const QString &id)
    {
        make();
        // When the patient is gone, nothing is shown and the caller gets false.
        if (!window->startEdit(id))
            return false;
        show();
        return true;
    }
    // Waiting for activation makes focusWidget() and key clicks reach this window; the ASSERT only
    // returns from show() itself.
    void show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // findChild returns null when no child has that name, so a renamed widget makes the calling
    // test crash on the pointer.
    template <typename T = QLineEdit> T *get(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QLineEdit *box(const char *name) const { return get(QString::fromLatin1(name)); }
    QRadioButton *option(const char *name) const { return get<QRadioButton>(QString::fromLatin1(name)); }
    QCheckBox *check(int i) const { return get<QCheckBox>(QStringLiteral("Check%1").arg(i)); }
    QComboBox *combo() const { return get<QComboBox>(QStringLiteral("Combo1")); }
    ArcnewNotes *notes() const { return get<ArcnewNotes>(QStringLiteral("rtf1")); }
    QAction *action(const char *name) const { return get<QAction>(QString::fromLatin1(name)); }
    // Goes through keyClicks rather than setText, so the text passes the box's key filters: case
    // changes, separator conversion and refused characters.
    void type(const char *name, const QString &text) const
    {
        box(name)->clear();
        QTest::keyClicks(box(name), text);
    }
    // Command1_0 is the save button; F12 reaches the same save in KeysOfTheBoxes.
    void save() const { get<QPushButton>(QStringLiteral("Command1_0"))->click(); }

    /// Types a patient that passes every check (the indication's range is kept).
    void typeValidPatient(const QString &taxCode = kTax) const
    {
        type("Text1_0", QStringLiteral("rossi"));
        type("Text1_1", QStringLiteral("mario"));
        type("Text1_2", QStringLiteral("15-06-1950"));
        option("Option1_0")->click();
        type("Text1_5", QStringLiteral("00100"));
        option("Option2_0")->click();
        type("Text1_10", taxCode);
    }
    // Counts by patient id, so a tax code change can be seen moving rows from the old id to the
    // new one.
    int readings(const QString &id) const
    {
        return archive->database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), {id})
            .toInt();
    }
    int events(const QString &id) const
    {
        return archive->database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM eventi WHERE id_cliente = ?"), {id})
            .toInt();
    }
    /// A patient saved as the window would save him, with a weight and height.
    void addFullPatient(const QString &id, double height)
    {
        PatientRecord r;
        r.id = id;
        r.taxCode = id;
        r.cognome = QStringLiteral("VERDI");
        r.nome = QStringLiteral("ANNA");
        r.nascita = QDate(1948, 2, 29);
        r.sesso = QStringLiteral("F");
        r.cap = QStringLiteral("20100");
        r.email = QStringLiteral("anna.verdi@example.it");
        r.diagnosi = QStringLiteral("Protesi valvolare meccanica mitralica");
        r.min = 2.5f;
        r.target = 3.0f;
        r.max = 3.5f;
        r.acenocoumarol = true;
        r.fourMgOnly = true;
        r.alwaysAvailable = true;
        // Inactive, so that Option3_1 shows on edit and Option3_0 can bring the patient back into
        // care.
        r.active = false;
        r.weight = 70;
        r.height = height;
        r.commenti = QStringLiteral("{\\rtf1\\ansi {\\b allergica} ai FANS\\par}");
        r.dataAvvio = QDate(2025, 1, 1);
        // An ASSERT inside a helper only returns from it; a failure still marks the test as
        // failed.
        ASSERT_EQ(PatientRecordStore(*archive).salva_record(PatientWindowMode::New, {}, r).result,
                  PatientSaveResult::Saved);
    }
};

} // namespace

TEST_F(ArcnewFixture, NewPatientOpensEmptyWithTheFirstIndicationAndIsSaved)
{
    openNew();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velk 11.1 Impostazione Paziente"));
    // A new patient gets the first indication and its range 2,0 / 2,5 / 3,0.
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Fibrillazione atriale"));
    EXPECT_EQ(box("Text2_0")->text(), QStringLiteral("2,0"));
    EXPECT_EQ(box("Text2_1")->text(), QStringLiteral("2,5"));
    EXPECT_EQ(box("Text2_2")->text(), QStringLiteral("3,0"));
    EXPECT_TRUE(option("Option3_0")->isChecked());
    EXPECT_FALSE(option("Option1_0")->isChecked() || option("Option1_1")->isChecked());
    EXPECT_FALSE(option("Option2_0")->isChecked() || option("Option2_1")->isChecked());
    // Check3 stays disabled until Option2_1 is chosen, as the rest of this test shows.
    EXPECT_FALSE(check(3)->isEnabled());
    EXPECT_FALSE(get<QLabel>(QStringLiteral("Image1"))->isVisible());
    for (const char *name : {"millewin", "collega_paziente_mw", "rimuovi_collegamento_mw"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // The documents for the patient and the window's help open from the start.
    for (const char *name : {"istruzioni_tao", "scheda_fcsa", "scheda_paziente"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;

    // choosing an indication fills the range
    combo()->setCurrentIndex(5);
    // setCurrentIndex does not emit activated, and the range is filled only on activated, so the
    // signal is raised by hand as a user's choice would.
    Q_EMIT combo()->activated(5);
    EXPECT_EQ(box("Text2_0")->text(), QStringLiteral("2,5"));
    EXPECT_EQ(box("Text2_1")->text(), QStringLiteral("3,0"));
    EXPECT_EQ(box("Text2_2")->text(), QStringLiteral("3,5"));

    typeValidPatient();
    // "rossi" was typed; the surname box turns it into capitals.
    EXPECT_EQ(box("Text1_0")->text(), QStringLiteral("ROSSI"));
    type("Text1_4", QStringLiteral("Mario.Rossi@Example.IT"));
    // The e-mail box turns what is typed into small letters.
    EXPECT_EQ(box("Text1_4")->text(), QStringLiteral("mario.rossi@example.it"));
    option("Option2_1")->click();
    EXPECT_TRUE(check(3)->isEnabled());
    check(3)->click();
    QTest::keyClicks(notes(), QStringLiteral("nota"));

    save();
    // Any prompt means some check failed; its texts are printed to show which.
    EXPECT_TRUE(prompter.messages().isEmpty()) << qPrintable(prompter.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(window->result());
    EXPECT_TRUE(window->result()->saved);
    // A new patient's id is the tax code typed in Text1_10.
    EXPECT_EQ(window->result()->id, kTax);

    const std::optional<PatientRecord> r = PatientRecordStore(*archive).load(kTax);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->completo(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(r->diagnosi, QStringLiteral("Protesi valvolare meccanica mitralica"));
    EXPECT_FLOAT_EQ(r->target, 3.0f);
    EXPECT_TRUE(r->acenocoumarol);
    EXPECT_EQ(r->fourMgOnly, std::optional<bool>(true));
    EXPECT_EQ(r->email, QStringLiteral("mario.rossi@example.it"));
    // The doctor code comes from the constructor, and dataAvvio from the fixed clock.
    EXPECT_EQ(r->doctorCode, QStringLiteral("MED1"));
    EXPECT_EQ(r->dataAvvio, QDate(2026, 3, 10));
    EXPECT_TRUE(RichText::isRtf(r->commenti));
    // The notes typed as plain text are stored as RTF.
    EXPECT_EQ(RichText::toPlainText(r->commenti).trimmed(), QStringLiteral("nota"));
}

TEST_F(ArcnewFixture, EachFailedCheckShowsItsMessageAndMovesTheFocus)
{
    openNew();
    // Each case starts from a valid patient, breaks one thing, and expects one message and the
    // focus on the box at fault.
    const struct {
        const char *what;
        std::function<void(ArcnewFixture &)> change;
        const char *message;
        const char *focus;
    } cases[] = {
        {"empty form", [](ArcnewFixture &f) { f.type("Text1_0", {}); },
         "errore nella indicazione del campo cognome", "Text1_0"},
        {"born tomorrow", [](ArcnewFixture &f) { f.type("Text1_2", QStringLiteral("11-03-2026")); },
         "errore nella data di nascita", "Text1_2"},
        {"letters in the target", [](ArcnewFixture &f) { f.type("Text2_1", QStringLiteral("2,a")); },
         "valore target fuori dal range ammissibile", "Text2_1"},
        {"narrow range",
         [](ArcnewFixture &f) {
             // Typed with points, which the range boxes turn into commas; a range of 2,0 to 2,4 is
             // refused as too narrow.
             f.type("Text2_0", QStringLiteral("2.0"));
             f.type("Text2_1", QStringLiteral("2.2"));
             f.type("Text2_2", QStringLiteral("2.4"));
         },
         "range inr selezionato troppo limitato", "Text2_1"},
        {"min over the target", [](ArcnewFixture &f) { f.type("Text2_0", QStringLiteral("2,6")); },
         "incongruenza tra target e valore minimo INR", "Text2_0"},
        {"four-digit CAP", [](ArcnewFixture &f) { f.type("Text1_5", QStringLiteral("0010")); },
         "CAP non valido", "Text1_5"},
        {"15-character tax code", [](ArcnewFixture &f) { f.type("Text1_10", kTax.left(15)); },
         "Formato codice fiscale non valido...", "Text1_10"},
        {"no tax code", [](ArcnewFixture &f) { f.type("Text1_10", {}); }, "Manca codice fiscale...",
         "Text1_10"},
    };
    for (const auto &c : cases) {
        typeValidPatient();
        c.change(*this);
        save();
        // The prompter keeps every earlier text, so only the last one belongs to this case.
        EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1), QString::fromUtf8(c.message))
            << c.what;
        EXPECT_EQ(QApplication::focusWidget(), box(c.focus)) << c.what;
        EXPECT_TRUE(window->isVisible()) << c.what;
        EXPECT_FALSE(window->result()) << c.what;
        // back to the factory range for the next case
        Q_EMIT combo()->activated(0);
    }
    // None of the refused saves wrote the patient.
    EXPECT_FALSE(PatientRecordStore(*archive).exists(kTax));
}

TEST_F(ArcnewFixture, ATaxCodeAlreadyInTheArchiveClosesTheNewPatientOnTheExistingOne)
{
    // A patient with the same tax code already exists, so the new one collides with it.
    ASSERT_TRUE(addPatient(
        *archive, {.id = kTax, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
    openNew();
    typeValidPatient();
    type("Text1_1", QStringLiteral("luigi"));
    save();
    // Only this one message appears: no save prompt comes after it.
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral(
                  "E' già presente in archivio un record con questo identificativo, se si "
                  "tratta sicuramente di altro paziente, cambiate qualche carattere nel nome")});
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(window->result());
    // The window closes without saving but hands back the existing patient's id.
    EXPECT_FALSE(window->result()->saved);
    EXPECT_EQ(window->result()->id, kTax);
    EXPECT_EQ(PatientRecordStore(*archive).load(kTax)->nome, QStringLiteral("MARIO")); // nothing written
}

TEST_F(ArcnewFixture, EditShowsTheRecordAndItsBmiWhateverUnitTheHeightIsIn)
{
    // The height is given first in metres and then in centimetres. Each pass adds a patient, so
    // the id alternates to avoid a duplicate.
    for (const double height : {1.68, 168.0}) {
        const QString id = height < 10 ? kTax : kOtherTax;
        addFullPatient(id, height);
        ASSERT_TRUE(openEdit(id));
        EXPECT_EQ(box("Text1_0")->text(), QStringLiteral("VERDI"));
        // On opening, the surname is selected and has the focus.
        EXPECT_EQ(box("Text1_0")->selectedText(), QStringLiteral("VERDI"));
        EXPECT_EQ(QApplication::focusWidget(), box("Text1_0"));
        // Dates show as dd-MM-yyyy; 1948 is a leap year, so 29 February is valid.
        EXPECT_EQ(box("Text1_2")->text(), QStringLiteral("29-02-1948"));
        EXPECT_TRUE(option("Option1_1")->isChecked());
        EXPECT_EQ(box("Text1_10")->text(), id);
        EXPECT_EQ(combo()->currentText(), QStringLiteral("Protesi valvolare meccanica mitralica"));
        EXPECT_EQ(box("Text2_0")->text(), QStringLiteral("2,5"));
        EXPECT_EQ(box("Text2_2")->text(), QStringLiteral("3,5"));
        EXPECT_EQ(box("Text3_0")->text(), QStringLiteral("70,0"));
        // 70 / 1.68² = 24.80, shown as "24,8" for both heights.
        EXPECT_EQ(get<QLabel>(QStringLiteral("Label3"))->text(), QStringLiteral("24,8")) << height;
        EXPECT_TRUE(option("Option2_1")->isChecked());
        EXPECT_TRUE(check(3)->isEnabled() && check(3)->isChecked());
        EXPECT_TRUE(check(2)->isChecked());
        EXPECT_FALSE(check(1)->isChecked());
        // Option3_1 matches the record's active = false.
        EXPECT_TRUE(option("Option3_1")->isChecked());
        // The stored RTF is shown without its control words.
        EXPECT_EQ(notes()->toPlainText().trimmed(), QStringLiteral("allergica ai FANS"));
        // Closes this window before the next pass builds a new one.
        window->reject();
    }
}

TEST_F(ArcnewFixture, ChangingTheTaxCodeTakesReadingsAndEventsAlong)
{
    addFullPatient(kTax, 168);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addReading(*archive, kTax, QDate(2026, 1, 5).addDays(14 * i), 3.1, 20));
    ASSERT_TRUE(archive->database().exec(
        QStringLiteral(
            "INSERT INTO eventi (id_cliente, data_evento, tipo_evento, status) VALUES (?, ?, 'EMO', 'A')"),
        {kTax, QDate(2026, 2, 1)}));
    ASSERT_TRUE(openEdit(kTax));
    const QString newTax = QStringLiteral("VRDNNA48B69F205Z");
    type("Text1_10", newTax.toLower()); // typed in small letters
    // Typed in small letters, shown in capitals.
    EXPECT_EQ(box("Text1_10")->text(), newTax);
    option("Option3_0")->click(); // back in care
    save();
    EXPECT_TRUE(prompter.messages().isEmpty()) << qPrintable(prompter.texts().join(QLatin1Char('|')));
    ASSERT_TRUE(window->result());
    EXPECT_EQ(window->result()->id, newTax);
    // previousId carries the old tax code, so the caller can tell that the patient's id changed.
    EXPECT_EQ(window->result()->previousId, kTax);
    EXPECT_TRUE(window->result()->record.active);
    EXPECT_EQ(readings(newTax), 3);
    // All the readings and the event moved to the new id; none stay behind.
    EXPECT_EQ(readings(kTax), 0);
    EXPECT_EQ(events(newTax), 1);
    EXPECT_EQ(events(kTax), 0);
    const std::optional<PatientRecord> r = PatientRecordStore(*archive).load(newTax);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->taxCode, newTax);
    // dataAvvio is now the fixed clock's date, not the 2025-01-01 that addFullPatient wrote.
    EXPECT_EQ(r->dataAvvio, QDate(2026, 3, 10));
    // No record is left under the old tax code.
    EXPECT_FALSE(PatientRecordStore(*archive).exists(kTax));
}

TEST_F(ArcnewFixture, AnotherPatientsTaxCodeIsRefusedWhenEditing)
{
    addFullPatient(kTax, 168);
    ASSERT_TRUE(addReading(*archive, kTax, QDate(2026, 1, 5), 3.1, 20));
    ASSERT_TRUE(addPatient(
        *archive, {.id = kOtherTax, .cognome = QStringLiteral("BIANCHI"), .nome = QStringLiteral("LAURA")}));
    ASSERT_TRUE(openEdit(kTax));
    type("Text1_10", kOtherTax);
    save();
    // Only the start of the message is checked.
    EXPECT_TRUE(prompter.texts().value(0).startsWith(
        QStringLiteral("E' già presente in archivio un record con questo id")));
    EXPECT_TRUE(window->isVisible());
    // The refused edit leaves the window open with the focus back on the tax code, and moves
    // nothing.
    EXPECT_EQ(QApplication::focusWidget(), box("Text1_10"));
    EXPECT_FALSE(window->result());
    EXPECT_EQ(readings(kTax), 1);
    EXPECT_EQ(PatientRecordStore(*archive).load(kOtherTax)->completo(), QStringLiteral("BIANCHI LAURA"));
}

TEST_F(ArcnewFixture, ClosingWithoutSavingChangesNothing)
{
    addFullPatient(kTax, 168);
    const std::optional<PatientRecord> before = PatientRecordStore(*archive).load(kTax);
    // Three ways to leave without saving: the Command1_1 button, Escape, and the annulla_e_chiudi
    // action.
    const QList<std::function<void(ArcnewFixture &)>> closers = {
        [](ArcnewFixture &f) { f.get<QPushButton>(QStringLiteral("Command1_1"))->click(); },
        [](ArcnewFixture &f) { QTest::keyClick(f.window.get(), Qt::Key_Escape); },
        [](ArcnewFixture &f) { f.action("annulla_e_chiudi")->trigger(); },
    };
    for (const auto &close : closers) {
        ASSERT_TRUE(openEdit(kTax));
        // Changes the drug option, Check1 and the target; all of them must be discarded.
        option("Option2_0")->click();
        check(1)->click();
        type("Text2_1", QStringLiteral("2,8"));
        close(*this);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->result());
    }
    const std::optional<PatientRecord> after = PatientRecordStore(*archive).load(kTax);
    // The record still shows acenocoumarol and no noQuarters, despite the clicks made before each
    // close.
    EXPECT_TRUE(after->acenocoumarol);
    EXPECT_FALSE(after->noQuarters);
    EXPECT_FLOAT_EQ(after->target, before->target);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ArcnewFixture, APatientDeletedMeanwhileIsNotOpened)
{
    make();
    // The id was never added, so startEdit refuses and explains why.
    EXPECT_FALSE(window->startEdit(kTax));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Il paziente non è più presente in archivio.")});
}

TEST_F(ArcnewFixture, KeysOfTheBoxes)
{
    openNew();
    // Enter moves on, and the focused box is yellow
    box("Text1_0")->setFocus();
    // Return moves the focus to the next box instead of closing the dialog.
    QTest::keyClick(box("Text1_0"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box("Text1_1"));
    // Only the focused box has a yellow base; the one it left is white again.
    EXPECT_EQ(box("Text1_1")->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(box("Text1_0")->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(window->isVisible());

    // range boxes: a point becomes the comma, a second separator is refused with cue 2,
    // letters are let through for the check to refuse
    type("Text2_1", QStringLiteral("2.5"));
    EXPECT_EQ(box("Text2_1")->text(), QStringLiteral("2,5"));
    QTest::keyClicks(box("Text2_1"), QStringLiteral(","));
    EXPECT_EQ(box("Text2_1")->text(), QStringLiteral("2,5"));
    EXPECT_EQ(cues.played, QList<int>{2});
    type("Text2_0", QStringLiteral("ab"));
    EXPECT_EQ(box("Text2_0")->text(), QStringLiteral("ab"));
    type("Text2_2", QStringLiteral("3,555"));
    // The box is limited to four characters, so the last 5 of "3,555" is dropped.
    EXPECT_EQ(box("Text2_2")->text(), QStringLiteral("3,55")); // four characters

    // weight and height: digits and one separator only
    type("Text3_0", QStringLiteral("7x0.5"));
    EXPECT_EQ(box("Text3_0")->text(), QStringLiteral("70,5"));
    type("Text3_1", QStringLiteral("1.6.8"));
    // The second point is refused, so "1.6.8" gives "1,68".
    EXPECT_EQ(box("Text3_1")->text(), QStringLiteral("1,68"));
    // 70.5 / 1.68² = 70.5 / 2.8224 ≈ 24.979, shown as "24,98".
    EXPECT_EQ(get<QLabel>(QStringLiteral("Label3"))->text(), QStringLiteral("24,98"));
    box("Text3_1")->clear();
    // With no height there is no BMI, so the label is emptied.
    EXPECT_EQ(get<QLabel>(QStringLiteral("Label3"))->text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    box("Text3_1")->paste();
    // Pasted text that is not a number is refused as a whole, so the box stays empty.
    EXPECT_EQ(box("Text3_1")->text(), QString());

    // F12 saves: here the form is not valid, so the window stays open
    QTest::keyClick(window.get(), Qt::Key_F12);
    // The first check to fail on an empty form is the surname.
    EXPECT_EQ(prompter.texts().value(0), QStringLiteral("errore nella indicazione del campo cognome"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ArcnewFixture, FormattingTheNotes)
{
    openNew();
    ArcnewNotes *n = notes();
    n->setFocus();
    QTest::keyClicks(n, QStringLiteral("prima riga"));
    auto selectAll = [&] { action("seleziona_tutto")->trigger(); };
    // QTextCursor::charFormat gives the format of the character before the position, so position 3
    // reads the third character.
    auto formatAt = [&](int position) {
        QTextCursor c(n->document());
        c.setPosition(position);
        return c.charFormat();
    };

    selectAll();
    action("grassetto")->trigger();
    EXPECT_EQ(formatAt(3).fontWeight(), QFont::Bold);
    // Bold toggles: a second trigger on the same selection removes it.
    action("grassetto")->trigger();
    EXPECT_EQ(formatAt(3).fontWeight(), QFont::Normal);
    action("corsivo")->trigger();
    EXPECT_TRUE(formatAt(3).fontItalic());

    // sizes: one point at a time; mixed sizes start from 9
    action("aumenta")->trigger();
    // Sizes start at 9, so one increase gives 10.
    EXPECT_EQ(formatAt(3).fontPointSize(), 10);
    QTextCursor first(n->document());
    first.setPosition(0);
    first.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat big;
    big.setFontPointSize(20);
    // The first five characters are set to 20 pt and the rest stay at 10, so the selection mixes
    // sizes.
    first.mergeCharFormat(big);
    selectAll();
    // With mixed sizes the notes report no single selection size.
    EXPECT_FALSE(n->selectionSize());
    action("aumenta")->trigger();
    EXPECT_EQ(formatAt(3).fontPointSize(), 10);
    // The mixed selection counts as 9, so one increase sets both 20 and 10 to 10.
    EXPECT_EQ(formatAt(8).fontPointSize(), 10);
    action("riduci")->trigger();
    EXPECT_EQ(formatAt(8).fontPointSize(), 9);
    QTextCharFormat tiny;
    tiny.setFontPointSize(2);
    QTextCursor all(n->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(tiny);
    selectAll();
    action("riduci")->trigger(); // below 4 counts as 4
    // Every character was set to 2 pt, which counts as 4, so one decrease gives 3.
    EXPECT_EQ(formatAt(3).fontPointSize(), 3);

    // colours in the platform's blue-green-red order
    const struct {
        const char *name;
        QColor colour;
    } colours[] = {{"nero", QColor(0, 0, 0)},
                   {"blu", QColor(0, 0, 255)},
                   {"rosso", QColor(255, 0, 0)},
                   {"magenta", QColor(255, 0, 255)},
                   {"arancio", QColor(255, 128, 0)}};
    for (const auto &c : colours) {
        selectAll();
        action(c.name)->trigger();
        EXPECT_EQ(formatAt(3).foreground().color(), c.colour) << c.name;
    }
    action("allinea_destra")->trigger();
    // Alignment applies to the paragraph, so it is read from the first block.
    EXPECT_EQ(n->document()->firstBlock().blockFormat().alignment(), Qt::AlignRight);
    action("allinea_centro")->trigger();
    EXPECT_EQ(n->document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);

    QTextCharFormat marked;
    marked.setFontUnderline(true);
    marked.setFontStrikeOut(true);
    marked.setFontWeight(QFont::Bold);
    // all still spans the whole document, so underline, strike-out and bold are added to every
    // character.
    all.mergeCharFormat(marked);
    action("rimuovi_formattazione")->trigger();
    const QTextCharFormat plain = formatAt(3);
    // Removing the formatting brings back 9 pt, black, normal weight and left alignment.
    EXPECT_EQ(plain.fontPointSize(), 9);
    EXPECT_EQ(plain.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic() || plain.fontUnderline() || plain.fontStrikeOut());
    EXPECT_EQ(n->document()->firstBlock().blockFormat().alignment(), Qt::AlignLeft);

    // formats survive the way through RTF
    selectAll();
    action("grassetto")->trigger();
    ArcnewNotes back;
    // stored() gives RTF; loading it into a separate ArcnewNotes shows that bold and the text both
    // survive.
    back.setStored(n->stored());
    QTextCursor c(back.document());
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("prima riga"));
}

TEST_F(ArcnewFixture, CopyGivesPlainTextAndPasteTakesRtf)
{
    openNew();
    ArcnewNotes *n = notes();
    n->setStored(QStringLiteral("{\\rtf1\\ansi {\\b grassetto} normale\\par}"));
    action("seleziona_tutto")->trigger();
    action("copia")->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // Copying puts plain text on the clipboard, with no HTML version.
    EXPECT_EQ(copied->text().trimmed(), QStringLiteral("grassetto normale"));
    EXPECT_FALSE(copied->hasHtml());

    n->clear();
    // setMimeData hands this object to the clipboard, which then owns it.
    auto *rich = new QMimeData;
    rich->setData(QStringLiteral("text/rtf"), QByteArrayLiteral("{\\rtf1\\ansi {\\i corsivo}\\par}"));
    rich->setText(QStringLiteral("corsivo"));
    QApplication::clipboard()->setMimeData(rich);
    action("incolla")->trigger();
    QTextCursor c(n->document());
    c.setPosition(2);
    // When both are offered, paste takes the text/rtf data, so the italic survives.
    EXPECT_TRUE(c.charFormat().fontItalic());

    n->clear();
    QApplication::clipboard()->setText(QStringLiteral("solo testo"));
    action("incolla")->trigger();
    // With only plain text on the clipboard, that text is pasted unchanged.
    EXPECT_EQ(n->toPlainText(), QStringLiteral("solo testo"));
}

TEST_F(ArcnewFixture, TheMenuKeyOpensTheFormattingMenuOnlyOverText)
{
    openNew();
    ArcnewNotes *n = notes();
    QMenu *menu = window->formatMenu();
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), n->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(n, &byKey);
    // The menu key over empty notes does not open the formatting menu.
    EXPECT_FALSE(menu->isVisible());
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 5), n->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(n->viewport(), &byMouse); // the mouse's goes to the viewport
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    n->setPlainText(QStringLiteral("testo"));
    QApplication::sendEvent(n, &byKey);
    // Once there is text, the same keyboard event opens it.
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

TEST_F(ArcnewFixture, InTheNotesTheMenuKeysFormatAndCtrlXStillCuts)
{
    openNew();
    ArcnewNotes *n = notes();
    n->setFocus();
    QTest::keyClicks(n, QStringLiteral("nota breve"));
    // Ctrl+A selects all the notes.
    QTest::keyClick(n, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(n->textCursor().selectedText(), QStringLiteral("nota breve"));
    QTest::keyClick(n, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(n, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(n, Qt::Key_C, Qt::ControlModifier);
    QTextCursor c(n->document());
    c.setPosition(3);
    // Ctrl+B, Ctrl+E and Ctrl+C together leave the text bold, at 10 pt and centred; Ctrl+C does
    // not copy here.
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 10);
    EXPECT_EQ(n->document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);

    // Ctrl+X closes the window elsewhere, but in the notes it cuts: typed text is not lost
    QTest::keyClick(n, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
    // The cut emptied the notes while the window stayed open.
    EXPECT_TRUE(n->toPlainText().isEmpty());
    option("Option2_0")->setFocus();
    QTest::keyClick(option("Option2_0"), Qt::Key_X, Qt::ControlModifier);
    // The same Ctrl+X from a radio button closes the window without a result.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->result());
}

TEST_F(ArcnewFixture, AnAcenocoumarolPatientWithoutTheFourMgFlagKeepsIt)
{
    // An older record: acenocoumarol, "usa solo cp da 4 mg" never written. Loading reads
    // him as 4 mg only, and so must the window: saving it changes nothing of that.
    addFullPatient(kTax, 168);
    // Clears only the four-mg flag, leaving the acenocoumarol patient with a null res_log_3.
    ASSERT_TRUE(archive->database().exec(QStringLiteral("UPDATE clienti SET res_log_3 = NULL WHERE id = ?"), {kTax}));
    ASSERT_TRUE(openEdit(kTax));
    EXPECT_TRUE(check(3)->isChecked());
    // Answers Yes to any question the save asks, so it runs through.
    prompter.setDefaultAnswer(PromptAnswer::Yes);
    save();
    const std::optional<PatientRecord> after = PatientRecordStore(*archive).load(kTax);
    ASSERT_TRUE(after);
    // The flag is now written as true instead of staying null.
    EXPECT_EQ(after->fourMgOnly, std::optional<bool>(true));
}

TEST_F(ArcnewFixture, TheDocumentsForThePatientAndTheHelpOpenTheirPages)
{
    openNew();
    const struct {
        const char *action, *document;
    } entries[] = {{"istruzioni_tao", "info_paziente_tao.htm"},
                   {"scheda_fcsa", "libretto_paziente.htm"},
                   {"scheda_paziente", "archivio.htm"}};
    for (const auto &e : entries) {
        // A fresh FakeDesktop for each entry, so arguments() holds only the call made by this
        // action.
        FakeDesktop desktop;
        action(e.action)->trigger();
        const QStringList args = desktop.arguments(QStringLiteral("xdg-open"));
        ASSERT_EQ(args.size(), 1) << e.action;
        // Each action opens its own page under the help folder through xdg-open.
        EXPECT_TRUE(args.first().endsWith(QStringLiteral("/help/") + QString::fromLatin1(e.document)))
            << e.action;
    }
    // Opening the pages shows no messages.
    EXPECT_TRUE(prompter.texts().isEmpty());
}
