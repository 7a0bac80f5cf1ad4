#include "ArchiveCopy.h"
#include "ArchiveFixture.h"
#include "Coverage.h"
#include "Readings.h"
#include "PatientList.h"
#include "PatientLoader.h"
#include "PgTestServer.h"
#include "TempFolder.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList names(const QList<PatientListRow> &rows)
{
    QStringList out;
    for (const PatientListRow &r : rows)
        out << r.completo;
    return out;
}

/// Patients whose names try the search: case, accents, quotes, LIKE wildcards.
void fillNames(ArchiveDb &a)
{
    const struct {
        const char *id, *cognome, *nome;
        bool active;
    } people[] = {
        {"1", "ROSSI", "MARIO", true},  {"2", "Rossini", "Anna", true}, {"3", "rossetti", "luca", true},
        {"4", "ROSSI", "ADA", false},   {"5", "Èrcole", "Marco", true}, {"6", "ERCOLANI", "Lia", true},
        {"7", "D'ANGELO", "PIA", true}, {"8", "D_AMICO", "UGO", true},  {"9", "DXAMICO", "ELIO", true},
        {"10", "100%", "PROVA", true},  {"11", "100X", "PROVA", true},  {"12", "Ñañez", "José", true},
        {"13", "BIANCHI", "ZOE", true}};
    for (const auto &p : people)
        ASSERT_TRUE(addPatient(a, {.id = QString::fromLatin1(p.id),
                                   .cognome = QString::fromUtf8(p.cognome),
                                   .nome = QString::fromUtf8(p.nome),
                                   .active = p.active}));
}

void checkSearch(ArchiveDb &a)
{
    fillNames(a);
    PatientList list(a);
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"ROS", {"rossetti luca", "ROSSI MARIO", "Rossini Anna"}}, // inactive ROSSI ADA left out
        {"ROSSI ", {"ROSSI MARIO"}},
        {"ÈRC", {"Èrcole Marco"}}, // an accented capital finds the name as typed
        {"èrcole", {"Èrcole Marco"}},
        {"ERC", {"ERCOLANI Lia"}}, // accents are letters of their own
        {"ÑAÑ", {"Ñañez José"}},
        {"D'A", {"D'ANGELO PIA"}}, // a quote is a plain character
        {"D_", {"D_AMICO UGO"}},   // "_" is not a wildcard
        {"100%", {"100% PROVA"}},  // nor "%"
        {"Z", {}},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(names(list.startingWith(QString::fromUtf8(c.typed), &error)), c.expected) << c.typed;
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    }
    // Ordered by surname then name, case ignored; "Tutti" includes the inactive.
    EXPECT_EQ(names(list.active()).mid(0, 3), (QStringList{"100% PROVA", "100X PROVA", "BIANCHI ZOE"}));
    EXPECT_EQ(list.active().size(), 12);
    EXPECT_EQ(list.all().size(), 13);
    const QStringList all = names(list.all());
    EXPECT_LT(all.indexOf("rossetti luca"), all.indexOf("ROSSI ADA"));
    EXPECT_LT(all.indexOf("ROSSI ADA"), all.indexOf("ROSSI MARIO"));
    EXPECT_LT(all.indexOf("ROSSI MARIO"), all.indexOf("Rossini Anna"));
}

} // namespace

TEST(PatientList, SearchFindsActivePatientsByTheFirstLettersCaseIgnored)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    checkSearch(*archive);
}

TEST(PatientList, SearchOnPostgresFindsTheSamePatients)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    checkSearch(*archive);
}

TEST(PatientList, MillewinCodeFindsItsPatient)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    const QString code = QString(22, QLatin1Char('7'));
    ASSERT_TRUE(addPatient(*archive, {.id = QStringLiteral("MW1"),
                                      .cognome = QStringLiteral("Neri"),
                                      .nome = QStringLiteral("Ugo"),
                                      .milleImport = true,
                                      .milleCodice = code}));
    EXPECT_EQ(PatientList(*archive).idForMillewinCode(code), QStringLiteral("MW1"));
    EXPECT_FALSE(PatientList(*archive).idForMillewinCode(QString(22, QLatin1Char('8'))));
}

TEST(PatientLoader, TheLatestReadingIsTheLatestByDateThenByEntry)
{
    // Each way a reading arrives out of the order of its date: typed late in the readings
    // browser, re-dated there, copied in from another archive; and two on one day.
    struct Case {
        const char *what;
        std::function<void(ArchiveDb &archive)> arrive;
        QDate date;
        double inr;
    };
    const QString id = QStringLiteral("P1");
    const Case cases[] = {
        {"a past reading typed later",
         [&](ArchiveDb &a) { ASSERT_TRUE(addReading(a, id, QDate(2026, 1, 10), 2.1, 27.5, 25, true)); },
         QDate(2026, 2, 20), 2.9},
        {"the last entered re-dated into the past",
         [&](ArchiveDb &a) {
             ASSERT_TRUE(addReading(a, id, QDate(2026, 3, 1), 2.1, 27.5));
             ASSERT_TRUE(a.database().exec(
                 QStringLiteral("UPDATE rilievi SET data = ? WHERE codice = (SELECT MAX(codice) FROM rilievi)"),
                 {QDate(2026, 1, 3)}));
         },
         QDate(2026, 2, 20), 2.9},
        {"an older reading copied from another archive",
         [&](ArchiveDb &a) {
             TempFolder other;
             auto source = ArchiveDb::create(other.file(QStringLiteral("other.db")));
             ASSERT_TRUE(addPatient(*source, {id, QStringLiteral("Rossi"), QStringLiteral("Mario")}));
             ASSERT_TRUE(addReading(*source, id, QDate(2025, 12, 1), 3.4, 22.5));
             ASSERT_TRUE(ArchiveCopy::copy(*source, a, std::nullopt));
         },
         QDate(2026, 2, 20), 2.9},
        {"a second reading of the same day",
         [&](ArchiveDb &a) { ASSERT_TRUE(addReading(a, id, QDate(2026, 2, 20), 3.3, 27.5)); },
         QDate(2026, 2, 20), 3.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
        ASSERT_TRUE(addPatient(*archive, {.id = id,
                                          .cognome = QStringLiteral("Rossi"),
                                          .nome = QStringLiteral("Mario"),
                                          .telefono = QStringLiteral("0612345678")}));
        ASSERT_TRUE(addReading(*archive, id, QDate(2025, 12, 20), 2.4, 30));
        ASSERT_TRUE(addReading(*archive, id, QDate(2026, 2, 20), 2.9, 30, 30, true));
        c.arrive(*archive);
        const auto p = PatientLoader(*archive).load(id);
        ASSERT_TRUE(p && p->lastReading);
        EXPECT_EQ(p->lastReading->date, c.date);
        EXPECT_DOUBLE_EQ(p->lastReading->inr, c.inr);
        EXPECT_EQ(p->completo, QStringLiteral("Rossi Mario"));
        // The coverage runs over the same order: from the earliest date to the latest,
        // every interval forwards.
        const QList<CoverageReading> readings = readCoverageReadings(archive->database(), id);
        ASSERT_FALSE(readings.isEmpty());
        EXPECT_EQ(readings.first().date, c.date);
        for (qsizetype i = 1; i < readings.size(); ++i)
            EXPECT_GE(readings.at(i - 1).date, readings.at(i).date);
        // The readings browser lists them in that order too, and shows the same coverage.
        const auto c1 = check_copertura(readings, 2, 3);
        QList<CoverageReading> listed;
        for (const Reading &r : Readings::forPatient(archive->db(), id))
            listed.append({r.data, float(r.valore.value_or(0))});
        const auto c2 = check_copertura(listed, 2, 3);
        ASSERT_TRUE(c1 && c2);
        EXPECT_EQ(c1->daysAtOrAboveMin, c2->daysAtOrAboveMin);
        EXPECT_EQ(c1->totalDays, c2->totalDays);
    }
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    EXPECT_FALSE(PatientLoader(*archive).load(QStringLiteral("NOBODY")));
}

TEST(PatientLoader, EmptyValuesLoadAsTheirDefaults)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive->database().exec(QStringLiteral("INSERT INTO clienti (id, ace) VALUES (?, ?)"),
                                         {QStringLiteral("BARE"), true}));
    const auto p = PatientLoader(*archive).load(QStringLiteral("BARE"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->lastReading);
    EXPECT_FALSE(p->birthDate.isValid());
    EXPECT_EQ(p->target, 0.0f);
    EXPECT_TRUE(p->fourMgOnly); // acenocoumarol with the 4 mg flag unreadable: 4 mg only
    EXPECT_FALSE(p->active);
}

TEST(PatientLoader, AgeInCompletedYears)
{
    const struct {
        QDate birth, today;
        std::optional<int> age;
    } cases[] = {
        {QDate(1950, 3, 2), QDate(2026, 3, 2), 76}, // birthday today
        {QDate(1950, 3, 3), QDate(2026, 3, 2), 75}, // tomorrow
        {QDate(1950, 12, 31), QDate(2026, 1, 1), 75},
        {QDate(2000, 2, 29), QDate(2026, 2, 28), 25}, // born on 29 February: 1 March in common years
        {QDate(2000, 2, 29), QDate(2026, 3, 1), 26},
        {QDate(2000, 2, 29), QDate(2028, 2, 28), 27},
        {QDate(2000, 2, 29), QDate(2028, 2, 29), 28},
        {QDate(2026, 3, 2), QDate(2026, 3, 2), 0},
        {QDate(2026, 3, 3), QDate(2026, 3, 2), std::nullopt}, // after today
        {QDate(), QDate(2026, 3, 2), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PatientLoader::completedYears(c.birth, c.today), c.age)
            << qPrintable(c.birth.toString(Qt::ISODate)) << " " << qPrintable(c.today.toString(Qt::ISODate));
}

namespace {

/// The plan of a query, its values written in: every line of it in one text.
QString plan(ArchiveDb &archive, const QString &sql, const QVariantList &values)
{
    QString text = sql;
    for (const QVariant &v : values) {
        QString literal = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                                        : v.toString();
        if (v.typeId() != QMetaType::Bool)
            literal = QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        text.replace(text.indexOf(QLatin1Char('?')), 1, literal);
    }
    const bool postgres = archive.database().dialect().isPostgres();
    QSqlQuery q(archive.db());
    EXPECT_TRUE(q.exec((postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + text))
        << qPrintable(text);
    QStringList lines;
    while (q.next())
        lines << q.value(postgres ? 0 : 3).toString();
    return lines.join(QLatin1Char('\n'));
}

/// The queries of the search and of loading a patient, with the index each must be able
/// to use: without it they read every patient, or every reading, each time.
void checkPlans(ArchiveDb &archive, const QString &searchIndex, const QString &readingsIndex)
{
    archive.ensureEventi();
    const PatientList::Statement search =
        PatientList::startingWithStatement(archive.database().dialect(), QStringLiteral("MAR"));
    const struct {
        QString sql;
        QVariantList values;
        QString index;
    } cases[] = {
        {search.sql, search.values, searchIndex},
        {QStringLiteral("SELECT * FROM clienti WHERE id = ?"), {QStringLiteral("X")}, QStringLiteral("clienti_primarykey")},
        {QStringLiteral("SELECT dose_new, valore, data, res_log_1 FROM rilievi WHERE id = ? "
                        "ORDER BY data DESC, codice DESC LIMIT 1"),
         {QStringLiteral("X")},
         readingsIndex},
        {QStringLiteral("SELECT data, valore FROM rilievi WHERE id = ? ORDER BY data DESC, codice DESC"),
         {QStringLiteral("X")}, readingsIndex},
        {QStringLiteral("SELECT descr_breve, data_evento FROM eventi WHERE id_cliente = ? AND status = 'A' "
                        "ORDER BY data_evento, rowid"),
         {QStringLiteral("X")},
         QStringLiteral("eventi_id_cliente")},
    };
    for (const auto &c : cases) {
        const QString p = plan(archive, c.sql, c.values);
        // "a|b": either index serves.
        const QStringList names = c.index.split(QLatin1Char('|'));
        EXPECT_TRUE(
            std::any_of(names.cbegin(), names.cend(), [&p](const QString &n) { return p.contains(n); }))
            << qPrintable(c.sql) << "\n"
            << qPrintable(p);
        if (c.index == readingsIndex) { // latest first, without sorting them
            EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY"))) << qPrintable(p);
        }
    }
}

} // namespace

TEST(PatientList, SearchAndLoadingUseTheirIndexes)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    checkPlans(*archive, QStringLiteral("clienti_completo_fold"), QStringLiteral("rilievi_id_data_codice"));
}

TEST(PatientList, SearchAndLoadingOnPostgresCanUseTheirIndexes)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto archive = ArchiveDb::create(pg.address());
    ASSERT_TRUE(archive);
    // An empty table is read whole whatever its indexes: ask for the plan with an index.
    ASSERT_TRUE(archive->database().exec(QStringLiteral("SET enable_seqscan = off")));
    checkPlans(*archive, QStringLiteral("clienti_completo_lower"),
               QStringLiteral("rilievi_id_data_codice|rilievi_letture"));
}

// The search compares stored foldings of the names: a name changed by another program
// (which knows nothing of them) must be found by its new name at once, never by the old.
TEST(PatientList, ANameChangedElsewhereIsFoundByItsNewName)
{
    TempFolder folder;
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    ASSERT_TRUE(archive);
    fillNames(*archive);
    ASSERT_TRUE(archive->refreshSearchKeys());
    ASSERT_TRUE(archive->database().exec(
        QStringLiteral("UPDATE clienti SET cognome = 'Zanetti', completo = 'Zanetti MARIO' WHERE id = '1'")));
    for (bool refreshed : {false, true}) {
        if (refreshed) {
            ASSERT_TRUE(archive->refreshSearchKeys());
        }
        PatientList list(*archive);
        EXPECT_EQ(names(list.startingWith(QStringLiteral("ROSSI "))), QStringList()) << refreshed;
        EXPECT_EQ(names(list.startingWith(QStringLiteral("zan"))), QStringList{"Zanetti MARIO"}) << refreshed;
        // Among the Z, before the Ñ (a letter of its own, after z).
        const QStringList all = names(list.active());
        EXPECT_GT(all.indexOf(QStringLiteral("Zanetti MARIO")), all.indexOf(QStringLiteral("Rossini Anna"))) << refreshed;
        EXPECT_LT(all.indexOf(QStringLiteral("Zanetti MARIO")), all.indexOf(QString::fromUtf8("Ñañez José"))) << refreshed;
    }
}
