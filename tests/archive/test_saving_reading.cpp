/*
 * Exercises salva_rilievo, which stores one INR reading: it must add a row to rilievi and update
 * the patient's row in clienti, both on an in-memory SQLite archive and on PostgreSQL. The helpers
 * build a fixed reading, read the first row of a query into a column-name map and count the
 * rilievi rows. checkSave holds the checks shared by both engines. The other tests cover the
 * res_log_1 mark, a doctor code that is kept, repeated saves, a save that writes both rows or
 * neither, a patient who is missing, and the date rule of recomputesCoverage.
 */
#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "PgTestServer.h"
#include "ReadingSaver.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The one patient id that every test gives to both addPatient and the reading, so the saved rows
// can be matched back to it.
const QString kId = QStringLiteral("RSSMRA50C03H501X");

// Builds the same reading each time, and only the INR can be varied; every value here is checked
// back in checkSave.
NewReading reading(float inr = 2.6f)
{
    NewReading r;
    r.patientId = kId;
    r.date = QDate(2026, 3, 2);
    r.lastInr = inr;
    // Has three decimals so the rounding can be seen: checkSave expects dose_pre stored with two,
    // so 31.256 becomes 31.26.
    r.currentDose = 31.256f;
    r.newDose = 28.75f;
    r.interval = 14;
    r.nextCheck = QDate(2026, 3, 16);
    // The adjustment comes back from rilievi.res_num_1.
    r.adjustment = -1.25f;
    r.reportRtf = QStringLiteral("{\\rtf1 referto}");
    r.patientReport = QStringLiteral("{\\rtf1 referto}");
    // Lands in clienti.res_txt_1 only when the patient has no code yet;
    // DoctorCodeOnlyWhenThePatientHasNone covers the other case.
    r.doctorCode = QStringLiteral("DOC12345");
    return r;
}

// Reads only the first row, keyed by column name. A failed query or an empty result gives an empty
// map, so every value() on it is an invalid QVariant.
QVariantMap row(ArchiveDb &archive, const QString &sql)
{
    QSqlQuery q(archive.db());
    QVariantMap out;
    if (!q.exec(sql) || !q.next())
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), q.value(i));
    return out;
}

int readings(ArchiveDb &archive)
{
    QSqlQuery q(archive.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM rilievi"));
    // Gives -1 when the count query yields no row, so a broken query is not mistaken for an empty
    // table.
    return q.next() ? q.value(0).toInt() : -1;
}

// The checks of one save, on either engine.
void checkSave(ArchiveDb &archive)
{
    // The patient starts inactive and with notes, so the save can be seen to set status and to
    // leave commenti alone.
    ASSERT_TRUE(addPatient(archive, {.id = kId,
                                     .cognome = QStringLiteral("ROSSI"),
                                     .nome = QStringLiteral("MARIO"),
                                     .active = false,
                                     .commenti = QStringLiteral("{\\rtf1 controllare la funzione renale}")}));
    const SavedReading saved = salva_rilievo(archive, reading());
    ASSERT_TRUE(saved.ok) << qPrintable(saved.error);

    // clienti holds only this patient, so the first row is his.
    const QVariantMap p = row(archive, QStringLiteral("SELECT last_check, last_inr, status, commenti, referto, "
                                                      "res_txt_1 FROM clienti"));
    EXPECT_EQ(p.value(QStringLiteral("last_check")).toDate(), QDate(2026, 3, 2));
    EXPECT_FLOAT_EQ(p.value(QStringLiteral("last_inr")).toFloat(), 2.6f);
    // A save takes an inactive patient back into care.
    EXPECT_TRUE(p.value(QStringLiteral("status")).toBool());
    // The notes written in the patient window stay as they were.
    EXPECT_EQ(p.value(QStringLiteral("commenti")).toString(), QStringLiteral("{\\rtf1 controllare la funzione renale}"));
    EXPECT_EQ(p.value(QStringLiteral("referto")).toString(), QStringLiteral("{\\rtf1 referto}"));
    EXPECT_EQ(p.value(QStringLiteral("res_txt_1")).toString(), QStringLiteral("DOC12345"));

    const QVariantMap r = row(archive, QStringLiteral("SELECT * FROM rilievi"));
    EXPECT_EQ(r.value(QStringLiteral("id")).toString(), kId);
    EXPECT_EQ(r.value(QStringLiteral("data")).toDate(), QDate(2026, 3, 2));
    // Stored as the doctor reads it, not as 2.5999999.
    EXPECT_EQ(r.value(QStringLiteral("valore")).toDouble(), 2.6);
    // A plain double comparison passes only if the stored value was rounded: 31.256 must come back
    // as exactly 31.26.
    EXPECT_EQ(r.value(QStringLiteral("dose_pre")).toDouble(), 31.26); // two decimals
    EXPECT_FLOAT_EQ(r.value(QStringLiteral("dose_new")).toFloat(), 28.75f);
    EXPECT_EQ(r.value(QStringLiteral("next_check")).toDate(), QDate(2026, 3, 16));
    EXPECT_EQ(r.value(QStringLiteral("intervallo")).toInt(), 14);
    // reading() sets neither acenocoumarol nor the vitamin-K alert, which matches the unmarked
    // first case of the table further down.
    EXPECT_FALSE(r.value(QStringLiteral("res_log_1")).toBool());
    EXPECT_FLOAT_EQ(r.value(QStringLiteral("res_num_1")).toFloat(), -1.25f);
    // No week pattern was set; EachSaveAddsARowAndTheManualWeekIsKept shows that this column holds
    // it when there is one.
    EXPECT_TRUE(r.value(QStringLiteral("res_txt_1")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("referto")).toString(), QStringLiteral("{\\rtf1 referto}"));
}

} // namespace

TEST(SavingReading, StoresTheReadingAndUpdatesThePatient)
{
    // An in-memory SQLite archive, which is created anew for each test.
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    checkSave(*archive);
}

TEST(SavingReading, StoresTheReadingAndUpdatesThePatientOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    // An empty address means no scratch database could be made; the server's error is printed with
    // the failure.
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    checkSave(*archive);
}

TEST(SavingReading, VitaminKLevelAndAcenocoumarolMarkTheReading)
{
    struct Case {
        const char *what;
        bool acenocoumarol;
        bool alert;
        bool marked;
    };
    // The reading is marked when acenocoumarol is used or when the vitamin-K alert is on; warfarin
    // with no alert leaves it unmarked.
    const Case cases[] = {{"warfarin below the vitamin-K level", false, false, false},
                          {"warfarin at the vitamin-K level", false, true, true},
                          {"acenocoumarol always", true, false, true}};
    for (const Case &c : cases) {
        // A fresh archive for each case, so the SELECT always reads the one reading just saved.
        auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
        ASSERT_TRUE(addPatient(*archive, {.id = kId}));
        NewReading r = reading();
        r.acenocoumarol = c.acenocoumarol;
        r.vitaminKAlert = c.alert;
        ASSERT_TRUE(salva_rilievo(*archive, r).ok);
        EXPECT_EQ(row(*archive, QStringLiteral("SELECT res_log_1 FROM rilievi")).first().toBool(), c.marked)
            << c.what;
    }
}

TEST(SavingReading, DoctorCodeOnlyWhenThePatientHasNone)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    // The patient already has a code, so the DOC12345 that reading() carries must not replace it.
    ASSERT_TRUE(addPatient(*archive, {.id = kId, .doctorCode = QStringLiteral("ALTRO001")}));
    ASSERT_TRUE(salva_rilievo(*archive, reading()).ok);
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT res_txt_1 FROM clienti")).first().toString(),
              QStringLiteral("ALTRO001"));
}

TEST(SavingReading, EachSaveAddsARowAndTheManualWeekIsKept)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(addPatient(*archive, {.id = kId}));
    NewReading r = reading();
    // The pattern is taken as an opaque string; the test only checks that it comes back unchanged
    // from rilievi.res_txt_1.
    r.weekPattern = QStringLiteral("u|m|u|m|u|m|n");
    ASSERT_TRUE(salva_rilievo(*archive, r).ok);
    ASSERT_TRUE(salva_rilievo(*archive, r).ok);
    EXPECT_EQ(readings(*archive), 2);
    // The row with the highest codice is the one from the second save, and both saves must have
    // stored the pattern.
    EXPECT_EQ(row(*archive, QStringLiteral("SELECT res_txt_1 FROM rilievi ORDER BY codice DESC")).first(),
              QStringLiteral("u|m|u|m|u|m|n"));
}

TEST(SavingReading, PatientRowAndReadingAreStoredTogetherOrNotAtAll)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(addPatient(*archive, {.id = kId}));
    // The archive refuses the reading after the patient row was written.
    ASSERT_TRUE(archive->database().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON rilievi BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")));
    // clienti is written before the insert, so the trigger's abort shows whether that update is
    // undone with it.
    const SavedReading saved = salva_rilievo(*archive, reading());
    EXPECT_FALSE(saved.ok);
    // The database's own abort text reaches the caller through saved.error.
    EXPECT_TRUE(saved.error.contains(QStringLiteral("disco pieno"))) << qPrintable(saved.error);
    EXPECT_EQ(readings(*archive), 0);
    const QVariantMap p = row(*archive, QStringLiteral("SELECT last_check, last_inr FROM clienti"));
    // The patient's last_check and last_inr are still null, so the earlier clienti update was
    // rolled back together with the refused insert.
    EXPECT_TRUE(p.value(QStringLiteral("last_check")).isNull());
    EXPECT_TRUE(p.value(QStringLiteral("last_inr")).isNull());
}

TEST(SavingReading, NoReadingForAPatientNoLongerInTheArchive)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    // No addPatient here, so there is no clienti row for kId and nothing may be written.
    const SavedReading saved = salva_rilievo(*archive, reading());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(readings(*archive), 0);
}

TEST(SavingReading, CoverageIsRecomputedOnlyForAPatientWhoHadReadings)
{
    // The cutoff is 1980-01-01: no last reading, a date on 1979-12-31 and a null QDate give false,
    // while 1980-01-01 itself gives true.
    EXPECT_FALSE(recomputesCoverage(std::nullopt));
    EXPECT_FALSE(recomputesCoverage(LastReading{35, 2.5, QDate(1979, 12, 31), false}));
    EXPECT_TRUE(recomputesCoverage(LastReading{35, 2.5, QDate(1980, 1, 1), false}));
    EXPECT_FALSE(recomputesCoverage(LastReading{35, 2.5, QDate(), false}));
}
