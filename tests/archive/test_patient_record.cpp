#include "ArchiveFixture.h"
#include "PatientRecordCheck.h"
#include "PatientRecordStore.h"
#include "PgTestServer.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 10);

/// A form that passes every check; each case spoils what it tries.
PatientForm validForm()
{
    PatientForm f;
    f.cognome = QStringLiteral("ROSSI");
    f.nome = QStringLiteral("MARIO");
    f.nascita = QStringLiteral("15-06-1950");
    f.sesso = QStringLiteral("M");
    f.min = QStringLiteral("2");
    f.target = QStringLiteral("2,5");
    f.max = QStringLiteral("3");
    f.acenocoumarol = false;
    f.cap = QStringLiteral("00100");
    f.taxCode = QStringLiteral("RSSMRA50H15H501X");
    return f;
}

struct CheckCase {
    const char *what;
    std::function<void(PatientForm &)> change;
    PatientCheckCode code;
    PatientField focus;
};

} // namespace

TEST(PatientCheck, EachRuleInItsOrder)
{
    using C = PatientCheckCode;
    using F = PatientField;
    const auto range = [](const char *min, const char *target, const char *max) {
        return [=](PatientForm &f) {
            f.min = QString::fromUtf8(min);
            f.target = QString::fromUtf8(target);
            f.max = QString::fromUtf8(max);
        };
    };
    const CheckCase cases[] = {
        {"valid", [](PatientForm &) {}, C::Valid, F::None},
        {"one-letter surname", [](PatientForm &f) { f.cognome = QStringLiteral(" R  "); }, C::Surname,
         F::Surname},
        {"one-letter name", [](PatientForm &f) { f.nome = QStringLiteral("M "); }, C::Name, F::Name},
        {"surname before name",
         [](PatientForm &f) {
             f.cognome = QStringLiteral("R");
             f.nome = QString();
         },
         C::Surname, F::Surname},
        {"born 31-12-1899", [](PatientForm &f) { f.nascita = QStringLiteral("31-12-1899"); }, C::BirthDate,
         F::BirthDate},
        {"born 01-01-1900", [](PatientForm &f) { f.nascita = QStringLiteral("01-01-1900"); }, C::Valid,
         F::None},
        {"born tomorrow", [](PatientForm &f) { f.nascita = QStringLiteral("11-03-2026"); }, C::BirthDate,
         F::BirthDate},
        {"born today", [](PatientForm &f) { f.nascita = QStringLiteral("10-03-2026"); }, C::Valid, F::None},
        {"mask blanks", [](PatientForm &f) { f.nascita = QStringLiteral("15-06-19__"); }, C::BirthDate,
         F::BirthDate},
        {"30 February", [](PatientForm &f) { f.nascita = QStringLiteral("30-02-1950"); }, C::BirthDate,
         F::BirthDate},
        {"two-digit year", [](PatientForm &f) { f.nascita = QStringLiteral("15-06-50"); }, C::BirthDate,
         F::BirthDate},
        {"slashes", [](PatientForm &f) { f.nascita = QStringLiteral("5/6/1950"); }, C::Valid, F::None},
        {"no sex", [](PatientForm &f) { f.sesso.clear(); }, C::Sex, F::Sex},
        {"target 1.3", range("0,8", "1,3", "1,8"), C::Valid, F::None},
        {"target 1.29", range("0,5", "1,29", "2"), C::TargetOutOfBounds, F::Target},
        {"target 4.5", range("4", "4.5", "5"), C::Valid, F::None},
        {"target 4.51", range("4", "4.51", "5"), C::TargetOutOfBounds, F::Target},
        {"empty target", range("2", "", "3"), C::TargetOutOfBounds, F::Target},
        {"letters in target", range("2", "2,x", "3"), C::TargetOutOfBounds, F::Target},
        {"letters in min", range("a", "2,5", "3"), C::TargetOutOfBounds, F::Target},
        {"letters in max", range("2", "2,5", "3.O"), C::TargetOutOfBounds, F::Target},
        {"negative min", range("-1", "2,5", "3"), C::TargetOutOfBounds, F::Target},
        {"target on min", range("2,5", "2,5", "3,5"), C::TargetNotAboveMin, F::Min},
        {"target below min", range("2,6", "2,5", "3,5"), C::TargetNotAboveMin, F::Min},
        {"target on max", range("2", "3", "3"), C::TargetNotBelowMax, F::Max},
        {"empty max", range("2", "2,5", ""), C::TargetNotBelowMax, F::Max},
        {"empty min", range("", "2,5", "3"), C::Valid, F::None},
        {"2.0 / 2.2 / 2.4", range("2.0", "2.2", "2.4"), C::RangeTooNarrow, F::Target},
        {"2.0 / 2.2 / 2.5", range("2.0", "2.2", "2.5"), C::Valid, F::None},
        {"1.8 / 2 / 2.3 is exactly 0.5", range("1,8", "2", "2,3"), C::Valid, F::None},
        {"2.1 / 2.5 / 2.59", range("2,1", "2,5", "2,59"), C::RangeTooNarrow, F::Target},
        {"no drug", [](PatientForm &f) { f.acenocoumarol.reset(); }, C::Drug, F::Drug},
        {"four-digit CAP", [](PatientForm &f) { f.cap = QStringLiteral("0010"); }, C::Cap, F::Cap},
        {"CAP with spaces", [](PatientForm &f) { f.cap = QStringLiteral(" 00100 "); }, C::Valid, F::None},
        {"bad CAP after a bad range",
         [&](PatientForm &f) {
             f.cap = QStringLiteral("0010");
             range("2", "1", "3")(f);
         },
         C::TargetOutOfBounds, F::Target},
        {"bad CAP after no drug",
         [](PatientForm &f) {
             f.cap = QStringLiteral("0010");
             f.acenocoumarol.reset();
         },
         C::Drug, F::Drug},
        {"no tax code", [](PatientForm &f) { f.taxCode.clear(); }, C::TaxCodeMissing, F::TaxCode},
        {"blank tax code", [](PatientForm &f) { f.taxCode = QStringLiteral("   "); }, C::TaxCodeMissing,
         F::TaxCode},
        {"15-character tax code", [](PatientForm &f) { f.taxCode = QStringLiteral("RSSMRA50H15H501"); },
         C::TaxCodeFormat, F::TaxCode},
        {"17-character tax code", [](PatientForm &f) { f.taxCode = QStringLiteral("RSSMRA50H15H501XY"); },
         C::TaxCodeFormat, F::TaxCode},
        {"tax code after CAP",
         [](PatientForm &f) {
             f.taxCode.clear();
             f.cap.clear();
         },
         C::Cap, F::Cap},
    };
    for (const CheckCase &c : cases) {
        PatientForm form = validForm();
        c.change(form);
        const PatientCheck check = verifica_input(form, kToday);
        EXPECT_EQ(int(check.code), int(c.code)) << c.what;
        EXPECT_EQ(int(check.focus), int(c.focus)) << c.what;
        EXPECT_EQ(check.message, PatientRecordCheck::message(c.code)) << c.what;
    }
}

TEST(PatientCheck, MessagesAsTheDoctorReadsThem)
{
    using C = PatientCheckCode;
    const struct {
        C code;
        const char *text;
    } messages[] = {
        {C::Surname, "errore nella indicazione del campo cognome"},
        {C::Name, "errore nella indicazione del campo nome"},
        {C::BirthDate, "errore nella data di nascita"},
        {C::Sex, "precisare sesso paziente"},
        {C::TargetOutOfBounds, "valore target fuori dal range ammissibile"},
        {C::TargetNotAboveMin, "incongruenza tra target e valore minimo INR"},
        {C::TargetNotBelowMax, "incongruenza tra target e valore massimo INR"},
        {C::RangeTooNarrow, "range inr selezionato troppo limitato"},
        {C::Drug, "occorre selezionare il tipo di farmaco da utilizzare"},
        {C::Cap, "CAP non valido"},
        {C::TaxCodeMissing, "Manca codice fiscale..."},
        {C::TaxCodeFormat, "Formato codice fiscale non valido..."},
    };
    for (const auto &m : messages)
        EXPECT_EQ(PatientRecordCheck::message(m.code), QString::fromUtf8(m.text));
    // the numbers of the window's list
    EXPECT_EQ(int(C::RangeTooNarrow), 8);
    EXPECT_EQ(int(C::Drug), 10);
    EXPECT_EQ(int(C::Cap), 11);
}

TEST(PatientCheck, AValidFormBecomesTheRecordToWrite)
{
    PatientForm form = validForm();
    form.cognome = QStringLiteral("  DE ROSSI");
    form.nome = QStringLiteral("MARIO ");
    form.min = QStringLiteral("1,8");
    form.target = QStringLiteral("2");
    form.max = QStringLiteral("2,3");
    form.weight = QStringLiteral("72,5");
    form.fourMgOnly = true; // ignored for warfarin
    const PatientCheck check = verifica_input(form, kToday);
    ASSERT_TRUE(check.valid());
    EXPECT_EQ(check.id, QStringLiteral("RSSMRA50H15H501X"));

    PatientRecord base;
    base.milleImport = true;
    base.milleCodice = QString(22, QLatin1Char('7'));
    base.fourMgOnly = false;
    base.height = 170; // an emptied box clears the old value
    const PatientRecord r = PatientRecordCheck::record(form, check, base, kToday, QStringLiteral("MED1"));
    EXPECT_EQ(r.completo(), QStringLiteral("DE ROSSI MARIO"));
    EXPECT_EQ(r.cognome, QStringLiteral("  DE ROSSI")); // as typed
    EXPECT_EQ(r.nascita, QDate(1950, 6, 15));
    EXPECT_EQ(r.dataAvvio, kToday);
    EXPECT_FLOAT_EQ(r.min, 1.8f);
    EXPECT_FLOAT_EQ(r.max, 2.3f);
    EXPECT_EQ(r.fourMgOnly, std::optional<bool>(false)); // warfarin keeps what he had
    EXPECT_TRUE(r.milleImport);
    EXPECT_EQ(r.milleCodice, base.milleCodice);
    EXPECT_EQ(r.doctorCode, QStringLiteral("MED1"));
    EXPECT_EQ(r.weight, std::optional<double>(72.5));
    EXPECT_FALSE(r.height);

    form.acenocoumarol = true;
    EXPECT_EQ(PatientRecordCheck::record(form, check, base, kToday, {}).fourMgOnly,
              std::optional<bool>(true));
}

TEST(PatientRecord, HeightInMetresOrCentimetresGivesTheSameBmi)
{
    const double metres = bodyMassIndex(70, 1.68).value_or(0);
    EXPECT_NEAR(metres, 24.80, 0.005);
    EXPECT_DOUBLE_EQ(bodyMassIndex(70, 168).value_or(0), metres);
    EXPECT_NEAR(bodyMassIndex(30, 100).value_or(0), 30.0, 1e-9); // one metre, however typed
    EXPECT_NEAR(bodyMassIndex(30, 1).value_or(0), 30.0, 1e-9);
    EXPECT_FALSE(bodyMassIndex(0, 168));
    EXPECT_FALSE(bodyMassIndex(70, 0));
}

// ---------------------------------------------------------------------------------------
// Writing and deleting, on SQLite and on PostgreSQL

namespace {

const QString kOld = QStringLiteral("RSSMRA50H15H501X");
const QString kNew = QStringLiteral("RSSMRA50H15H501Y");
const QString kOther = QStringLiteral("BNCLRA60B41F205X");

PatientRecord recordFor(const QString &id)
{
    PatientForm form = validForm();
    form.taxCode = id;
    const PatientCheck check = verifica_input(form, kToday);
    return PatientRecordCheck::record(form, check, {}, kToday, QStringLiteral("MED1"));
}

int count(ArchiveDb &a, const QString &sql, const QString &id)
{
    return a.database().scalar(sql, {id}).toInt();
}
int readingsOf(ArchiveDb &a, const QString &id)
{
    return count(a, QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), id);
}
int eventsOf(ArchiveDb &a, const QString &id)
{
    return count(a, QStringLiteral("SELECT COUNT(*) FROM eventi WHERE id_cliente = ?"), id);
}
int patients(ArchiveDb &a, const QString &id)
{
    return count(a, QStringLiteral("SELECT COUNT(*) FROM clienti WHERE id = ?"), id);
}

void addEvent(ArchiveDb &a, const QString &id)
{
    ASSERT_TRUE(a.database().exec(
        QStringLiteral(
            "INSERT INTO eventi (id_cliente, data_evento, tipo_evento, status) VALUES (?, ?, 'EMO', 'A')"),
        {id, QDate(2026, 1, 5)}));
}

/// Two patients, each with readings and an adverse event.
void fillTwo(ArchiveDb &a)
{
    PatientRecordStore store(a);
    ASSERT_EQ(store.salva_record(PatientWindowMode::New, {}, recordFor(kOld)).result,
              PatientSaveResult::Saved);
    ASSERT_EQ(store.salva_record(PatientWindowMode::New, {}, recordFor(kOther)).result,
              PatientSaveResult::Saved);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addReading(a, kOld, QDate(2026, 1, 1).addDays(21 * i), 2.4, 30));
    ASSERT_TRUE(addReading(a, kOther, QDate(2026, 1, 1), 2.1, 25));
    addEvent(a, kOld);
    addEvent(a, kOther);
}

void newPatientIsWrittenAndADuplicateRefused(ArchiveDb &a)
{
    PatientRecordStore store(a);
    PatientRecord r = recordFor(kOld);
    r.weight = 72.5;
    r.commenti = QStringLiteral("{\\rtf1 nota}");
    ASSERT_EQ(store.salva_record(PatientWindowMode::New, {}, r).result, PatientSaveResult::Saved);
    const std::optional<PatientRecord> back = store.load(kOld);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->completo(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(back->nascita, QDate(1950, 6, 15));
    EXPECT_EQ(back->taxCode, kOld);
    EXPECT_EQ(back->commenti, r.commenti);
    EXPECT_EQ(back->weight, std::optional<double>(72.5));
    EXPECT_FALSE(back->height);
    EXPECT_FALSE(back->fourMgOnly);
    EXPECT_TRUE(back->active);
    EXPECT_FLOAT_EQ(back->target, 2.5f);
    EXPECT_EQ(back->doctorCode, QStringLiteral("MED1"));
    EXPECT_EQ(back->dataAvvio, kToday);

    PatientRecord again = recordFor(kOld);
    again.nome = QStringLiteral("LUIGI");
    EXPECT_EQ(store.salva_record(PatientWindowMode::New, {}, again).result, PatientSaveResult::DuplicateId);
    EXPECT_EQ(store.load(kOld)->nome, QStringLiteral("MARIO")); // untouched
    EXPECT_EQ(patients(a, kOld), 1);
}

void changingTheIdMovesReadingsAndEvents(ArchiveDb &a)
{
    fillTwo(a);
    PatientRecordStore store(a);
    PatientRecord r = *store.load(kOld);
    r.id = kNew;
    r.taxCode = kNew;
    ASSERT_EQ(store.salva_record(PatientWindowMode::Edit, kOld, r).result, PatientSaveResult::Saved);
    EXPECT_EQ(patients(a, kOld), 0);
    EXPECT_EQ(patients(a, kNew), 1);
    EXPECT_EQ(readingsOf(a, kOld), 0);
    EXPECT_EQ(readingsOf(a, kNew), 3);
    EXPECT_EQ(eventsOf(a, kOld), 0);
    EXPECT_EQ(eventsOf(a, kNew), 1);
    EXPECT_EQ(readingsOf(a, kOther), 1); // the other patient keeps his
    EXPECT_EQ(eventsOf(a, kOther), 1);

    // another patient's tax code is refused, and nothing moves
    r.id = kOther;
    r.taxCode = kOther;
    EXPECT_EQ(store.salva_record(PatientWindowMode::Edit, kNew, r).result, PatientSaveResult::DuplicateId);
    EXPECT_EQ(readingsOf(a, kNew), 3);
    EXPECT_EQ(readingsOf(a, kOther), 1);
    EXPECT_EQ(store.load(kOther)->completo(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(patients(a, kNew), 1);
}

void aFailedMoveLeavesEverythingWhereItWas(ArchiveDb &a, const QStringList &blockEvents)
{
    fillTwo(a);
    for (const QString &sql : blockEvents)
        ASSERT_TRUE(a.database().exec(sql)) << qPrintable(sql);
    PatientRecordStore store(a);
    PatientRecord r = *store.load(kOld);
    r.id = kNew;
    r.nome = QStringLiteral("CAMBIATO");
    const PatientSaveOutcome out = store.salva_record(PatientWindowMode::Edit, kOld, r);
    EXPECT_EQ(out.result, PatientSaveResult::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(store.load(kOld)->nome, QStringLiteral("MARIO"));
    EXPECT_EQ(patients(a, kNew), 0);
    EXPECT_EQ(readingsOf(a, kOld), 3);
    EXPECT_EQ(eventsOf(a, kOld), 1);
}

void deletionTakesTheExactIdAndAllItsReadings(ArchiveDb &a)
{
    // An older row with small letters, and a patient whose id differs only in case.
    const QString small = QStringLiteral("rssmra50h15h501x");
    ASSERT_TRUE(
        addPatient(a, {.id = small, .cognome = QStringLiteral("Rossi"), .nome = QStringLiteral("Mario")}));
    ASSERT_TRUE(
        addPatient(a, {.id = kOld, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(addReading(a, small, QDate(2026, 1, 1).addDays(7 * i), 2.5, 30));
    ASSERT_TRUE(addReading(a, kOld, QDate(2026, 1, 1), 2.5, 30));
    addEvent(a, small);

    PatientRecordStore store(a);
    const PatientDeleteOutcome out = store.remove(small);
    EXPECT_EQ(out.result, PatientDeleteResult::Deleted);
    EXPECT_EQ(out.readings, 4);
    EXPECT_EQ(patients(a, small), 0);
    EXPECT_EQ(readingsOf(a, small), 0);
    EXPECT_EQ(eventsOf(a, small), 1); // kept for the registers
    EXPECT_EQ(patients(a, kOld), 1);
    EXPECT_EQ(readingsOf(a, kOld), 1);
    EXPECT_EQ(store.remove(small).result, PatientDeleteResult::NotFound);
}

std::unique_ptr<ArchiveDb> sqliteArchive(const TempFolder &folder)
{
    return ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
}

const QStringList kSqliteBlock = {QStringLiteral(
    "CREATE TRIGGER no_move BEFORE UPDATE ON eventi BEGIN SELECT RAISE(ABORT, 'eventi bloccati'); END")};
const QStringList kPgBlock = {
    QStringLiteral("CREATE FUNCTION no_move() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN RAISE EXCEPTION 'eventi bloccati'; END $$"),
    QStringLiteral("CREATE TRIGGER no_move BEFORE UPDATE ON eventi FOR EACH ROW EXECUTE FUNCTION no_move()")};

} // namespace

TEST(PatientRecordStore, NewPatientIsWrittenAndADuplicateRefused)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    newPatientIsWrittenAndADuplicateRefused(*a);
}

TEST(PatientRecordStore, ChangingTheIdMovesReadingsAndEvents)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    changingTheIdMovesReadingsAndEvents(*a);
}

TEST(PatientRecordStore, AFailedMoveLeavesEverythingWhereItWas)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    aFailedMoveLeavesEverythingWhereItWas(*a, kSqliteBlock);
}

TEST(PatientRecordStore, EditingARowDeletedElsewhereWritesNothing)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    PatientRecord r = recordFor(kOld);
    EXPECT_EQ(PatientRecordStore(*a).salva_record(PatientWindowMode::Edit, kOld, r).result,
              PatientSaveResult::NotFound);
    EXPECT_EQ(patients(*a, kOld), 0);
}

TEST(PatientRecordStore, DeletionTakesTheExactIdAndAllItsReadings)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    deletionTakesTheExactIdAndAllItsReadings(*a);
}

TEST(PatientRecordStore, OnPostgresTheSameTransactions)
{
    VELK_REQUIRE_PG();
    const std::function<void(ArchiveDb &)> checks[] = {
        newPatientIsWrittenAndADuplicateRefused,
        changingTheIdMovesReadingsAndEvents,
        [](ArchiveDb &a) { aFailedMoveLeavesEverythingWhereItWas(a, kPgBlock); },
        deletionTakesTheExactIdAndAllItsReadings,
    };
    for (const auto &check : checks) {
        PgScratch pg;
        auto a = ArchiveDb::create(pg.address());
        ASSERT_TRUE(a);
        check(*a);
    }
}

// ---------------------------------------------------------------------------------------
// "elimina record"

namespace {

struct EliminaCase {
    const char *what;
    QString name;
    std::optional<PromptAnswer> answer; // none: no question expected
    bool bothPatients;
    EliminaResult result;
    int questions;
    QString lastMessage;
};

} // namespace

TEST(Elimina, AsksThenDeletesTheLoadedPatient)
{
    const QString name = QStringLiteral("ROSSI MARIO 0612345678 ");
    const QString question = QStringLiteral(
        "Eliminare definitivamente il paziente ROSSI MARIO 0612345678  e i rilievi relativi? "
        "Attenzione, non sarà possibile annullare la cancellazione! In alternativa è possibile "
        "porre il paziente in stato inattivo, con conservazione dei dati per storico (agire su "
        "modifica record)");
    const QString done = QStringLiteral("il cliente ROSSI MARIO 0612345678  è stato rimosso dall'archivio");
    const EliminaCase cases[] = {
        {"blank name box", QStringLiteral("   "), std::nullopt, true, EliminaResult::Nothing, 0, {}},
        {"No", name, PromptAnswer::No, true, EliminaResult::Nothing, 1, question},
        {"Cancel", name, PromptAnswer::Cancel, true, EliminaResult::Nothing, 1, question},
        {"Yes", name, PromptAnswer::Yes, true, EliminaResult::Deleted, 2, done},
        {"Yes, the last patient", name, PromptAnswer::Yes, false, EliminaResult::DeletedArchiveEmpty, 1,
         question},
    };
    for (const EliminaCase &c : cases) {
        TempFolder folder;
        auto a = sqliteArchive(folder);
        ASSERT_TRUE(a);
        ASSERT_TRUE(addPatient(
            *a, {.id = kOld, .cognome = QStringLiteral("ROSSI"), .nome = QStringLiteral("MARIO")}));
        ASSERT_TRUE(addReading(*a, kOld, QDate(2026, 1, 1), 2.5, 30));
        if (c.bothPatients) {
            ASSERT_TRUE(addPatient(
                *a, {.id = kOther, .cognome = QStringLiteral("BIANCHI"), .nome = QStringLiteral("LAURA")}));
        }
        ScriptedPrompter prompter;
        if (c.answer)
            prompter.answer(*c.answer);
        EXPECT_EQ(elimina(prompter, *a, kOld, c.name), c.result) << c.what;
        EXPECT_EQ(prompter.messages().size(), c.questions) << c.what;
        if (c.questions > 0) {
            EXPECT_EQ(prompter.messages().first().buttons, PromptButtons::YesNoCancel) << c.what;
            EXPECT_EQ(prompter.messages().first().icon, PromptIcon::Critical) << c.what;
            EXPECT_EQ(prompter.texts().last(), c.lastMessage) << c.what;
        }
        const bool deleted = c.result != EliminaResult::Nothing;
        EXPECT_EQ(patients(*a, kOld), deleted ? 0 : 1) << c.what;
        EXPECT_EQ(readingsOf(*a, kOld), deleted ? 0 : 1) << c.what;
    }
}

TEST(Elimina, APatientDeletedElsewhereIsNothing)
{
    TempFolder folder;
    auto a = sqliteArchive(folder);
    ASSERT_TRUE(a);
    ASSERT_TRUE(addPatient(
        *a, {.id = kOther, .cognome = QStringLiteral("BIANCHI"), .nome = QStringLiteral("LAURA")}));
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    EXPECT_EQ(elimina(prompter, *a, kOld, QStringLiteral("ROSSI MARIO")), EliminaResult::Nothing);
    EXPECT_EQ(prompter.messages().size(), 1); // the question only
    EXPECT_EQ(patients(*a, kOther), 1);
}
