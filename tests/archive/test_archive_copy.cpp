#include "ArchiveCopy.h"
#include "ArchiveFixture.h"
#include "ArchiveLocation.h"
#include "PgTestServer.h"
#include "ScriptedPrompter.h"
#include "TempFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString kMine = QStringLiteral("DOC00001");

int count(ArchiveDb &archive, const QString &sql, const QVariantList &values = {})
{
    return archive.database().scalar(sql, values).toInt();
}

int patients(ArchiveDb &a)
{
    return count(a, QStringLiteral("SELECT COUNT(*) FROM clienti"));
}
int readings(ArchiveDb &a)
{
    return count(a, QStringLiteral("SELECT COUNT(*) FROM rilievi"));
}

/// A: three patients saved by this doctor, by nobody and by another doctor, with readings.
void fillSource(ArchiveDb &a)
{
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("MINE"),
                               .cognome = QStringLiteral("Rossi"),
                               .nome = QStringLiteral("Mario"),
                               .doctorCode = kMine}));
    ASSERT_TRUE(addPatient(a, {QStringLiteral("NOBODY"), QStringLiteral("Bianchi"), QStringLiteral("Anna")}));
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("OTHER"),
                               .cognome = QStringLiteral("Verdi"),
                               .nome = QStringLiteral("Luca"),
                               .nascita = QDate(1960, 1, 1),
                               .active = false,
                               .acenocoumarol = true,
                               .doctorCode = QStringLiteral("DOC99999")}));
    ASSERT_TRUE(addReading(a, QStringLiteral("MINE"), QDate(2026, 1, 5), 2.3, 27.5, 25, true));
    ASSERT_TRUE(addReading(a, QStringLiteral("MINE"), QDate(2026, 2, 2), 3.1, 25));
    ASSERT_TRUE(addReading(a, QStringLiteral("NOBODY"), QDate(2026, 2, 9), 1.8, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("OTHER"), QDate(2026, 2, 16), 2.6, 8));
}

/// Copies twice; the second time adds nothing and every reading is there once, whole.
void checkCopyTwice(ArchiveDb &a, ArchiveDb &b)
{
    fillSource(a);
    // B already has MINE with the first reading, numbered its own way.
    ASSERT_TRUE(addPatient(b, {QStringLiteral("ELSEWHERE"), QStringLiteral("Neri"), QStringLiteral("Ugo")}));
    ASSERT_TRUE(addReading(b, QStringLiteral("ELSEWHERE"), QDate(2025, 5, 5), 2.0, 20));
    ASSERT_TRUE(addPatient(b, {QStringLiteral("MINE"), QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    ASSERT_TRUE(addReading(b, QStringLiteral("MINE"), QDate(2026, 1, 5), 2.3, 27.5));

    QString error;
    const auto first = ArchiveCopy::copy(a, b, std::nullopt, &error);
    ASSERT_TRUE(first) << qPrintable(error);
    EXPECT_EQ(first->patients, 2);
    EXPECT_EQ(first->readings, 3);
    const auto second = ArchiveCopy::copy(a, b, std::nullopt, &error);
    ASSERT_TRUE(second) << qPrintable(error);
    EXPECT_EQ(second->patients, 0);
    EXPECT_EQ(second->readings, 0);
    EXPECT_EQ(ArchiveCopy::countsMessage(*second), QStringLiteral("totale clienti aggiunti: 0 rilievi: 0"));

    EXPECT_EQ(patients(b), 4);
    EXPECT_EQ(readings(b), 5);
    EXPECT_EQ(count(b, QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), {QStringLiteral("MINE")}),
              2);
    QSqlQuery q(b.db());
    ASSERT_TRUE(
        q.prepare(QStringLiteral("SELECT dose_new, dose_pre, next_check, res_log_1, valore FROM rilievi "
                                 "WHERE id = ? AND data = ?")));
    q.addBindValue(QStringLiteral("OTHER"));
    q.addBindValue(QDate(2026, 2, 16));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_FLOAT_EQ(q.value(0).toFloat(), 8.0f);
    EXPECT_EQ(q.value(2).toDate(), QDate(2026, 3, 16));
    EXPECT_FALSE(q.value(3).toBool());
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.6);
    QSqlQuery p(b.db());
    ASSERT_TRUE(p.prepare(QStringLiteral("SELECT nascita, status, ace, completo FROM clienti WHERE id = ?")));
    p.addBindValue(QStringLiteral("OTHER"));
    ASSERT_TRUE(p.exec() && p.next());
    EXPECT_EQ(p.value(0).toDate(), QDate(1960, 1, 1));
    EXPECT_FALSE(p.value(1).toBool());
    EXPECT_TRUE(p.value(2).toBool());
    EXPECT_EQ(p.value(3).toString(), QStringLiteral("Verdi Luca"));
}

/// "aggiorna da archivio remoto" takes this doctor's patients and the unmarked ones;
/// "trasferisci su archivio remoto" takes everybody.
void checkDoctorCode(ArchiveDb &a, ArchiveDb &local, ArchiveDb &remote)
{
    fillSource(a);
    const auto update = ArchiveCopy::copy(a, local, kMine);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->patients, 2);
    EXPECT_EQ(update->readings, 3);
    EXPECT_EQ(
        count(local, QStringLiteral("SELECT COUNT(*) FROM clienti WHERE id = ?"), {QStringLiteral("OTHER")}),
        0);
    EXPECT_EQ(
        count(local, QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), {QStringLiteral("OTHER")}),
        0);

    const auto transfer = ArchiveCopy::copy(a, remote, std::nullopt);
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->patients, 3);
    EXPECT_EQ(transfer->readings, 4);
}

struct Files {
    TempFolder folder;
    std::unique_ptr<ArchiveDb> make(const char *name)
    {
        return ArchiveDb::create(folder.file(QString::fromLatin1(name)));
    }
};

} // namespace

TEST(ArchiveCopy, CopyingTwiceAddsNothingTheSecondTime)
{
    Files f;
    auto a = f.make("a.db");
    auto b = f.make("b.db");
    checkCopyTwice(*a, *b);
}

TEST(ArchiveCopy, CopyingTwiceBetweenAFileAndPostgresAddsNothingTheSecondTime)
{
    VELK_REQUIRE_PG();
    for (bool toServer : {true, false}) {
        SCOPED_TRACE(toServer ? "file to server" : "server to file");
        Files f;
        PgScratch pg;
        ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
        auto file = f.make("file.db");
        auto server = ArchiveDb::create(pg.address());
        ASSERT_TRUE(server);
        if (toServer)
            checkCopyTwice(*file, *server);
        else
            checkCopyTwice(*server, *file);
    }
}

TEST(ArchiveCopy, AnotherDoctorsPatientGoesToTheServerButNotIntoTheLocalArchive)
{
    Files f;
    auto a = f.make("a.db");
    auto local = f.make("local.db");
    auto remote = f.make("remote.db");
    checkDoctorCode(*a, *local, *remote);
}

TEST(ArchiveCopy, AnotherDoctorsPatientOnPostgres)
{
    VELK_REQUIRE_PG();
    Files f;
    PgScratch source;
    PgScratch remote;
    ASSERT_FALSE(source.address().isEmpty()) << qPrintable(source.error());
    auto a = ArchiveDb::create(source.address());
    auto r = ArchiveDb::create(remote.address());
    auto local = f.make("local.db");
    ASSERT_TRUE(a && r);
    checkDoctorCode(*a, *local, *r);
}

TEST(ArchiveCopy, ReadingsAreMatchedByPatientDateAndInrNotByTheirNumbers)
{
    Files f;
    auto a = f.make("a.db");
    auto b = f.make("b.db");
    ASSERT_TRUE(addPatient(*a, {QStringLiteral("P1"), QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 1, 5), 2.3, 25)); // codice 1 in A
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 1, 5), 2.8, 25)); // same day, other INR
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 2, 5), 2.3, 25)); // same INR, other day
    // B's reading number 1 belongs to somebody else.
    ASSERT_TRUE(addPatient(*b, {QStringLiteral("P9"), QStringLiteral("Neri"), QStringLiteral("Ugo")}));
    ASSERT_TRUE(addReading(*b, QStringLiteral("P9"), QDate(2026, 1, 5), 2.3, 25));
    const auto counts = ArchiveCopy::copy(*a, *b, std::nullopt);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->readings, 3);
    // The copies got new numbers of B.
    EXPECT_EQ(count(*b, QStringLiteral("SELECT COUNT(DISTINCT codice) FROM rilievi")), 4);
}

TEST(ArchiveCopy, ColumnsAreMatchedByNameInEitherOrder)
{
    Files f;
    auto a = f.make("a.db");
    const QString path = f.folder.file(QStringLiteral("old.db"));
    {
        // An archive whose columns stand in another order, one of them unknown to A.
        auto db = Database::openSqlite(path, false);
        ASSERT_TRUE(db->exec(
            QStringLiteral("CREATE TABLE clienti (nascita TEXT, status INTEGER, note_locali TEXT, "
                           "completo TEXT, nome TEXT, cognome TEXT, id TEXT NOT NULL, res_txt_1 TEXT)")));
        ASSERT_TRUE(
            db->exec(QStringLiteral("CREATE TABLE rilievi (valore REAL, data TEXT, dose_new REAL, id TEXT, "
                                    "codice INTEGER PRIMARY KEY AUTOINCREMENT)")));
    }
    auto b = ArchiveDb::open(path);
    ASSERT_TRUE(b);
    ASSERT_TRUE(addPatient(*a, {.id = QStringLiteral("P1"),
                                .cognome = QStringLiteral("Rossi"),
                                .nome = QStringLiteral("Mario"),
                                .nascita = QDate(1945, 3, 4)}));
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 1, 5), 2.3, 27.5));
    QString error;
    ASSERT_TRUE(ArchiveCopy::copy(*a, *b, std::nullopt, &error)) << qPrintable(error);
    QSqlQuery q(b->db());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT nascita, status, note_locali, completo, cognome FROM clienti")) &&
        q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(1945, 3, 4));
    EXPECT_TRUE(q.value(1).toBool());
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Rossi"));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT valore, data, dose_new FROM rilievi")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 2.3);
    EXPECT_EQ(q.value(1).toDate(), QDate(2026, 1, 5));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 27.5);
}

TEST(ArchiveCopy, AFailedCopyLeavesTheTargetAsItWas)
{
    Files f;
    auto a = f.make("a.db");
    const QString path = f.folder.file(QStringLiteral("strict.db"));
    {
        auto db = Database::openSqlite(path, false);
        ASSERT_TRUE(db->exec(
            QStringLiteral("CREATE TABLE clienti (id TEXT NOT NULL, completo TEXT, status INTEGER)")));
        ASSERT_TRUE(db->exec(
            QStringLiteral("CREATE TABLE rilievi (codice INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT, "
                           "data TEXT, valore REAL CHECK (valore < 9))")));
    }
    auto b = ArchiveDb::open(path);
    ASSERT_TRUE(b);
    ASSERT_TRUE(addPatient(*a, {QStringLiteral("P1"), QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 1, 5), 2.3, 25));
    ASSERT_TRUE(addReading(*a, QStringLiteral("P1"), QDate(2026, 1, 12), 9.4, 25)); // refused by B
    QString error;
    EXPECT_FALSE(ArchiveCopy::copy(*a, *b, std::nullopt, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(patients(*b), 0);
    EXPECT_EQ(readings(*b), 0);
}

TEST(ArchiveCopy, UpdateFromTheServerAsksFirstAndReportsTheCounts)
{
    Files f;
    auto server = f.make("server.db");
    auto local = f.make("arc2003.db");
    fillSource(*server);
    ArchiveLocationState where;
    where.recordedRemotePath = f.folder.file(QStringLiteral("server.db"));
    where.archivePath = where.recordedRemotePath;
    where.localArchivePath = f.folder.file(QStringLiteral("arc2003.db"));
    const QString question =
        QStringLiteral("E' stato richiesto di aggiornare il database LOCALE con dati originati dal SERVER ") +
        where.recordedRemotePath + QStringLiteral("- Procedere?");

    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No);
    ArchiveCopy::aggiornaDaArchivioRemoto(prompter, *server, where, kMine);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first().text, question);
    EXPECT_EQ(prompter.messages().first().title, QStringLiteral("Importazione dati"));
    EXPECT_EQ(patients(*local), 0);

    prompter.answer(PromptAnswer::Yes);
    ArchiveCopy::aggiornaDaArchivioRemoto(prompter, *server, where, kMine);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("totale clienti aggiunti: 2 rilievi: 3"));
    EXPECT_EQ(patients(*local), 2);
}

TEST(ArchiveCopy, TransferNeedsARecordedAndReachableServer)
{
    Files f;
    auto inUse = f.make("arc2003.db");
    fillSource(*inUse);
    ScriptedPrompter prompter;
    ArchiveLocationState where;
    ArchiveCopy::trasferisciSuArchivioRemoto(prompter, *inUse, where);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(
        prompter.messages().last().text,
        QStringLiteral("Non è stato indicato alcun archivio remoto. Settare dal modulo configurazione"));
    EXPECT_EQ(prompter.messages().last().title, QStringLiteral("Archivio non individuabile"));

    where.recordedRemotePath = f.folder.file(QStringLiteral("share/missing.db"));
    ArchiveCopy::trasferisciSuArchivioRemoto(prompter, *inUse, where);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("database remoto non accessibile")));

    auto server = f.make("server.db");
    where.recordedRemotePath = f.folder.file(QStringLiteral("server.db"));
    ArchiveCopy::trasferisciSuArchivioRemoto(prompter, *inUse, where);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("totale clienti aggiunti: 3 rilievi: 4"));
    EXPECT_EQ(patients(*server), 3);
}

namespace {

/// Everything a copy leaves in an archive, in the order it was entered.
QStringList contents(ArchiveDb &archive)
{
    QStringList rows;
    QSqlQuery q(archive.db());
    q.exec(QStringLiteral("SELECT id, cognome, res_txt_1, nascita, status FROM clienti ORDER BY rowid"));
    while (q.next())
        rows << QStringLiteral("P %1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString(),
                                                       q.value(4).toString());
    q.exec(QStringLiteral("SELECT id, data, valore, dose_new, dose_pre FROM rilievi ORDER BY codice"));
    while (q.next())
        rows << QStringLiteral("R %1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                       q.value(2).toString(), q.value(3).toString(),
                                                       q.value(4).toString());
    return rows;
}

/// The source's odd rows: a patient without id, a doctor code between spaces, readings
/// printed twice, an INR in single precision, a day that is no date, no INR at all.
void fillOddSource(ArchiveDb &a)
{
    fillSource(a);
    ASSERT_TRUE(a.database().exec(QStringLiteral("INSERT INTO clienti (id, cognome, status) VALUES ('', 'Vuoto', 1)")));
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("SPACED"),
                               .cognome = QStringLiteral("Gallo"),
                               .doctorCode = QStringLiteral(" DOC00001\t")}));
    ASSERT_TRUE(addPatient(a, {.id = QStringLiteral("OTHER2"),
                               .cognome = QStringLiteral("Neri"),
                               .doctorCode = QStringLiteral("  DOC77777")}));
    ASSERT_TRUE(addReading(a, QStringLiteral("SPACED"), QDate(2026, 1, 7), 2.4, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("SPACED"), QDate(2026, 1, 7), 2.4, 32.5)); // printed twice
    ASSERT_TRUE(addReading(a, QStringLiteral("SPACED"), QDate(2026, 1, 7), double(2.4f), 35));
    ASSERT_TRUE(addReading(a, QStringLiteral("MINE"), QDate(2026, 1, 5), 2.3, 40)); // B has it
    ASSERT_TRUE(addReading(a, QStringLiteral("OTHER2"), QDate(2026, 3, 1), 2.2, 20));
    Database &db = a.database();
    for (const char *day : {"07/01/2026", "07/01/2026", "2026-02-30", ""})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_new) VALUES (?, ?, 2.5, 30)"),
                            {QStringLiteral("NOBODY"), QString::fromLatin1(day)}));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rilievi (id, data, dose_new) VALUES ('NOBODY', '2026-02-23', 30)")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO rilievi (id, data, dose_new) VALUES ('NOBODY', '2026-02-23', 31)")));
}

void fillTarget(ArchiveDb &b)
{
    ASSERT_TRUE(addPatient(b, {QStringLiteral("MINE"), QStringLiteral("Rossi"), QStringLiteral("Mario")}));
    ASSERT_TRUE(addReading(b, QStringLiteral("MINE"), QDate(2026, 1, 5), 2.3, 27.5));
}

} // namespace

// Between two files SQLite copies the rows itself; into any other archive they go one
// by one. Both must take the same rows, in the same order, for either command.
TEST(ArchiveCopy, BetweenTwoFilesTheSameRowsAsOneByOne)
{
    for (const std::optional<QString> &doctor : {std::optional<QString>(), std::optional<QString>(kMine)}) {
        for (bool emptyTarget : {true, false}) {
            SCOPED_TRACE(testing::Message() << "doctor " << (doctor ? "set" : "none") << ", empty target "
                                            << emptyTarget);
            Files f;
            auto a = f.make("a.db");
            auto file = f.make("b.db");
            auto memory = ArchiveDb::create(QStringLiteral(":memory:"));
            fillOddSource(*a);
            if (!emptyTarget) {
                fillTarget(*file);
                fillTarget(*memory);
            }
            QString error;
            const auto inFile = ArchiveCopy::copy(*a, *file, doctor, &error);
            ASSERT_TRUE(inFile) << qPrintable(error);
            const auto inMemory = ArchiveCopy::copy(*a, *memory, doctor, &error);
            ASSERT_TRUE(inMemory) << qPrintable(error);
            EXPECT_EQ(inFile->patients, inMemory->patients);
            EXPECT_EQ(inFile->readings, inMemory->readings);
            EXPECT_EQ(contents(*file), contents(*memory));
            // Twice adds nothing, the indexes of the readings are still there.
            const auto again = ArchiveCopy::copy(*a, *file, doctor, &error);
            ASSERT_TRUE(again) << qPrintable(error);
            EXPECT_EQ(again->patients + again->readings, 0);
            EXPECT_EQ(count(*file, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                                  "AND tbl_name = 'rilievi'")),
                      count(*a, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                               "AND tbl_name = 'rilievi'")));
        }
    }
}

namespace {

/// A patient both archives hold takes the row of the one whose last control is later;
/// his readings are matched as ever.
void checkLaterRowWins(ArchiveDb &source, ArchiveDb &target)
{
    struct Side {
        QDate lastCheck;
        bool ace;
        float max;
    };
    struct Case {
        const char *id;
        Side source, target;
        bool updated;
    };
    const Case cases[] = {
        {"LATER", {QDate(2026, 3, 2), true, 3.5f}, {QDate(2026, 1, 5), false, 3}, true},
        {"EARLIER", {QDate(2026, 1, 5), true, 3.5f}, {QDate(2026, 3, 2), false, 3}, false},
        {"SAME", {QDate(2026, 3, 2), true, 3.5f}, {QDate(2026, 3, 2), false, 3}, false},
        {"NOSOURCE", {QDate(), true, 3.5f}, {QDate(2026, 1, 5), false, 3}, false},
        {"NOTARGET", {QDate(2026, 1, 5), true, 3.5f}, {QDate(), false, 3}, true},
    };
    auto put = [](ArchiveDb &a, const char *id, const Side &side) {
        ASSERT_TRUE(addPatient(a, {.id = QString::fromLatin1(id),
                                   .cognome = QStringLiteral("Rossi"),
                                   .nome = QString::fromLatin1(id),
                                   .acenocoumarol = side.ace,
                                   .max = side.max}));
        ASSERT_TRUE(a.database().exec(QStringLiteral("UPDATE clienti SET last_check = ? WHERE id = ?"),
                                      {side.lastCheck.isValid() ? QVariant(side.lastCheck)
                                                                : QVariant(QMetaType(QMetaType::QDate)),
                                       QString::fromLatin1(id)}));
        ASSERT_TRUE(addReading(a, QString::fromLatin1(id), QDate(2026, 1, 5), 2.3, 25));
    };
    for (const Case &c : cases) {
        put(source, c.id, c.source);
        put(target, c.id, c.target);
    }
    ASSERT_TRUE(addReading(source, QStringLiteral("LATER"), QDate(2026, 3, 2), 3.4, 22.5));
    QString error;
    const auto counts = ArchiveCopy::copy(source, target, std::nullopt, &error);
    ASSERT_TRUE(counts) << qPrintable(error);
    EXPECT_EQ(counts->patients, 0);
    EXPECT_EQ(counts->updated, 2);
    EXPECT_EQ(counts->readings, 1);
    EXPECT_TRUE(ArchiveCopy::countsMessage(*counts).endsWith(QStringLiteral("clienti aggiornati con dati più recenti: 2")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Side &expected = c.updated ? c.source : c.target;
        QSqlQuery q(target.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("SELECT ace, max, last_check FROM clienti WHERE id = ?")));
        q.addBindValue(QString::fromLatin1(c.id));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(0).toBool(), expected.ace);
        EXPECT_FLOAT_EQ(q.value(1).toFloat(), expected.max);
        EXPECT_EQ(count(target, QStringLiteral("SELECT COUNT(*) FROM rilievi WHERE id = ?"), {QString::fromLatin1(c.id)}),
                  QString::fromLatin1(c.id) == QLatin1String("LATER") ? 2 : 1);
    }
    // Once more: nothing is later any more.
    const auto again = ArchiveCopy::copy(source, target, std::nullopt, &error);
    ASSERT_TRUE(again) << qPrintable(error);
    EXPECT_EQ(again->updated, 0);
}

} // namespace

TEST(ArchiveCopy, APatientOfBothArchivesTakesTheRowOfTheLaterControl)
{
    {
        SCOPED_TRACE("between two files");
        Files f;
        auto a = f.make("a.db");
        auto b = f.make("b.db");
        checkLaterRowWins(*a, *b);
    }
    {
        SCOPED_TRACE("row by row");
        Files f;
        auto a = f.make("a.db");
        auto memory = ArchiveDb::create(QStringLiteral(":memory:"));
        checkLaterRowWins(*a, *memory);
    }
}

TEST(ArchiveCopy, APatientOfBothArchivesOnPostgres)
{
    VELK_REQUIRE_PG();
    Files f;
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    auto server = ArchiveDb::create(pg.address());
    auto file = f.make("file.db");
    ASSERT_TRUE(server && file);
    checkLaterRowWins(*server, *file);
}
