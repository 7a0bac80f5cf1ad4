#include "ArchiveFixture.h"
#include "ArchiveSync.h"
#include "PatientLoader.h"
#include "TempFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Rows = QList<QVariantList>;

Rows rows(ArchiveDb &a, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(a.db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Rows out;
    if (!q.exec())
        return out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

/// A patient row without the columns each file fills for itself (the search's foldings).
Rows patient(ArchiveDb &a, const QString &id)
{
    Rows r = rows(a, QStringLiteral("SELECT * FROM clienti WHERE id = ?"), {id});
    const QSqlRecord columns = a.db().record(QStringLiteral("clienti"));
    for (QVariantList &row : r)
        for (int i = columns.count() - 1; i >= 0; --i)
            if (columns.fieldName(i).endsWith(QLatin1String("_fold")))
                row.removeAt(i);
    return r;
}

/// The readings of a patient by day and INR (their numbers differ between files).
Rows readingsOf(ArchiveDb &a, const QString &id)
{
    return rows(a, QStringLiteral("SELECT data, valore, dose_new FROM rilievi WHERE id = ? ORDER BY data, valore"),
                {id});
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool setLastCheck(ArchiveDb &a, const QString &id, const QVariant &day, const QString &phone = {})
{
    return a.database().exec(QStringLiteral("UPDATE clienti SET last_check = ?, telefono = ? WHERE id = ?"),
                             {day, phone, id});
}

struct Pair {
    TempFolder folder;
    QString localPath = folder.file(QStringLiteral("arc2003.db"));
    QString partnerPath = folder.file(QStringLiteral("altro.db"));
    std::unique_ptr<ArchiveDb> local = ArchiveDb::create(localPath);
    std::unique_ptr<ArchiveDb> partner = ArchiveDb::create(partnerPath);

    void add(ArchiveDb &a, const QString &id, const QString &surname)
    {
        ASSERT_TRUE(addPatient(a, {.id = id, .cognome = surname, .nome = QStringLiteral("Anna")}));
    }
};

const QString kRossi = QStringLiteral("RSSNNA50H55H501X");

/// Running the synchronisation again at once changes nothing, to the byte.
void expectSecondRunIdle(const Pair &p)
{
    const QByteArray local = fileHash(p.localPath), partner = fileHash(p.partnerPath);
    QString error;
    const auto second = ArchiveSync::run(p.localPath, p.partnerPath, &error);
    ASSERT_TRUE(second) << qPrintable(error);
    EXPECT_TRUE(second->nothingChanged()) << qPrintable(ArchiveSync::summary(*second));
    EXPECT_EQ(fileHash(p.localPath), local);
    EXPECT_EQ(fileHash(p.partnerPath), partner);
}

} // namespace

TEST(ArchiveSync, TheLocalFileIsRefusedAsPartnerHoweverItIsNamed)
{
    Pair p;
    p.add(*p.local, kRossi, QStringLiteral("Rossi"));
    const QByteArray before = fileHash(p.localPath);
    const QString link = p.folder.file(QStringLiteral("collegamento.db"));
    ASSERT_EQ(::symlink(QFile::encodeName(p.localPath).constData(), QFile::encodeName(link).constData()), 0);
    const QString hard = p.folder.file(QStringLiteral("ARC2003.db"));
    ASSERT_EQ(::link(QFile::encodeName(p.localPath).constData(), QFile::encodeName(hard).constData()), 0);
    const QStringList spellings = {p.localPath, QString(p.folder.path() + QStringLiteral("/./arc2003.db")),
                                   QString(p.folder.path() + QStringLiteral("//arc2003.db")), link, hard};
    for (const QString &same : spellings) {
        SCOPED_TRACE(qPrintable(same));
        EXPECT_EQ(ArchiveSync::refusal(p.localPath, same), ArchiveSync::sameFileMessage());
        QString error;
        EXPECT_FALSE(ArchiveSync::run(p.localPath, same, &error));
        EXPECT_EQ(error, QStringLiteral("il database non può aggiornare sè stesso..."));
    }
    EXPECT_EQ(fileHash(p.localPath), before);
    // Another file with the same name in upper case is another file.
    EXPECT_FALSE(ArchiveSync::refusal(p.localPath, p.partnerPath));
}

TEST(ArchiveSync, MergesByTheRulesAndASecondRunChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void(Pair &)> setUp;
        std::function<void(Pair &, const ArchiveSync::Counts &)> check;
    };
    const QString kBianchi = QStringLiteral("BNCLRA60A41F205Y");
    const Case cases[] = {
        {"later last_check in the partner: the local row becomes the partner's, the partner's stays",
         [&](Pair &p) {
             p.add(*p.local, kRossi, QStringLiteral("Rossi"));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi Ferri"));
             ASSERT_TRUE(setLastCheck(*p.local, kRossi, QDate(2026, 1, 10), QStringLiteral("111")));
             ASSERT_TRUE(setLastCheck(*p.partner, kRossi, QDate(2026, 2, 1), QStringLiteral("222")));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_EQ(c.patientsUpdatedLocal, 1);
             EXPECT_EQ(c.patientsUpdatedPartner, 0);
             EXPECT_EQ(patient(*p.local, kRossi), patient(*p.partner, kRossi));
             EXPECT_EQ(patient(*p.partner, kRossi).value(0).value(11).toString(), QStringLiteral("222"));
             // The search finds the patient under his new name.
             EXPECT_EQ(rows(*p.local, QStringLiteral("SELECT completo_fold FROM clienti")).value(0).value(0),
                       QStringLiteral("rossi ferri anna"));
         }},
        {"later last_check in the local file: the partner row becomes the local one",
         [&](Pair &p) {
             p.add(*p.local, kRossi, QStringLiteral("Rossi"));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
             ASSERT_TRUE(setLastCheck(*p.local, kRossi, QDate(2026, 3, 1), QStringLiteral("333")));
             ASSERT_TRUE(setLastCheck(*p.partner, kRossi, QDate(2026, 2, 28), QStringLiteral("222")));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_EQ(c.patientsUpdatedPartner, 1);
             EXPECT_EQ(patient(*p.partner, kRossi), patient(*p.local, kRossi));
             EXPECT_EQ(patient(*p.local, kRossi).value(0).value(11).toString(), QStringLiteral("333"));
         }},
        {"equal or missing last_check: each file keeps its own row",
         [&](Pair &p) {
             p.add(*p.local, kRossi, QStringLiteral("Rossi"));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
             p.add(*p.local, kBianchi, QStringLiteral("Bianchi"));
             p.add(*p.partner, kBianchi, QStringLiteral("Bianchi"));
             ASSERT_TRUE(setLastCheck(*p.local, kRossi, QDate(2026, 3, 1), QStringLiteral("1")));
             ASSERT_TRUE(setLastCheck(*p.partner, kRossi, QDate(2026, 3, 1), QStringLiteral("2")));
             ASSERT_TRUE(setLastCheck(*p.local, kBianchi, QDate(2026, 3, 1), QStringLiteral("3")));
             ASSERT_TRUE(setLastCheck(*p.partner, kBianchi, QVariant(QMetaType(QMetaType::QDate)),
                                      QStringLiteral("4")));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_TRUE(c.nothingChanged());
             EXPECT_EQ(patient(*p.partner, kRossi).value(0).value(11).toString(), QStringLiteral("2"));
             EXPECT_EQ(patient(*p.partner, kBianchi).value(0).value(11).toString(), QStringLiteral("4"));
         }},
        {"a patient only in the partner, with three readings: all come, numbered by the local file",
         [&](Pair &p) {
             p.add(*p.local, kBianchi, QStringLiteral("Bianchi"));
             for (int i = 0; i < 5; ++i)
                 ASSERT_TRUE(addReading(*p.local, kBianchi, QDate(2025, 1, 7).addDays(28 * i), 2.5, 30));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 1, 5), 1.9, 27.5));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 1, 19), 2.4, 30));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 2, 16), 3.3, 27.5));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_EQ(c.patientsToLocal, 1);
             EXPECT_EQ(c.patientsToPartner, 1);
             EXPECT_EQ(c.readingsToLocal, 3);
             EXPECT_EQ(c.readingsToPartner, 5);
             EXPECT_EQ(patient(*p.local, kRossi), patient(*p.partner, kRossi));
             EXPECT_EQ(readingsOf(*p.local, kRossi), readingsOf(*p.partner, kRossi));
             EXPECT_EQ(rows(*p.local, QStringLiteral("SELECT codice FROM rilievi WHERE id = ? ORDER BY codice"),
                            {kRossi}),
                       (Rows{{6}, {7}, {8}}));
         }},
        {"one patient and day with another INR in each file: both keep their own",
         [&](Pair &p) {
             p.add(*p.local, kRossi, QStringLiteral("Rossi"));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
             ASSERT_TRUE(addReading(*p.local, kRossi, QDate(2026, 1, 5), 2.1, 30));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 1, 5), 2.9, 27.5));
             // Two of one day in one file: the first entered stands for both.
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 2, 2), 2.2, 27.5));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 2, 2), 2.3, 27.5));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_EQ(c.readingsToLocal, 1);
             EXPECT_EQ(c.readingsToPartner, 0);
             EXPECT_EQ(readingsOf(*p.local, kRossi),
                       (Rows{{QStringLiteral("2026-01-05"), 2.1, 30.0}, {QStringLiteral("2026-02-02"), 2.2, 27.5}}));
             EXPECT_EQ(readingsOf(*p.partner, kRossi).value(0), (QVariantList{QStringLiteral("2026-01-05"), 2.9, 27.5}));
         }},
        {"an older reading from the partner does not become the latest",
         [&](Pair &p) {
             p.add(*p.local, kRossi, QStringLiteral("Rossi"));
             p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
             p.add(*p.local, kBianchi, QStringLiteral("Bianchi"));
             ASSERT_TRUE(addReading(*p.local, kRossi, QDate(2026, 1, 5), 2.2, 32.5));
             ASSERT_TRUE(addReading(*p.local, kBianchi, QDate(2026, 2, 9), 2.2, 20));
             ASSERT_TRUE(addReading(*p.local, kRossi, QDate(2026, 3, 2), 2.6, 35));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2026, 2, 2), 1.7, 30));
             ASSERT_TRUE(addReading(*p.partner, kRossi, QDate(2025, 12, 1), 2.0, 30));
         },
         [&](Pair &p, const ArchiveSync::Counts &c) {
             EXPECT_EQ(c.readingsToLocal, 2);
             // Each reading whole, in its own row; the received ones take new numbers.
             EXPECT_EQ(rows(*p.local, QStringLiteral("SELECT data, valore, dose_new FROM rilievi WHERE id = ? "
                                                     "ORDER BY data"),
                            {kRossi}),
                       (Rows{{QStringLiteral("2025-12-01"), 2.0, 30.0},
                             {QStringLiteral("2026-01-05"), 2.2, 32.5},
                             {QStringLiteral("2026-02-02"), 1.7, 30.0},
                             {QStringLiteral("2026-03-02"), 2.6, 35.0}}));
             EXPECT_EQ(rows(*p.local, QStringLiteral("SELECT codice FROM rilievi WHERE id = ?"), {kBianchi}),
                       (Rows{{2}}));
             for (ArchiveDb *a : {p.local.get(), p.partner.get()}) {
                 const auto loaded = PatientLoader(*a).load(kRossi);
                 ASSERT_TRUE(loaded && loaded->lastReading);
                 EXPECT_EQ(loaded->lastReading->date, QDate(2026, 3, 2));
                 EXPECT_DOUBLE_EQ(loaded->lastReading->doseNew, 35);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_TRUE(p.local && p.partner);
        c.setUp(p);
        if (::testing::Test::HasFatalFailure())
            return;
        QString error;
        const auto first = ArchiveSync::run(p.localPath, p.partnerPath, &error);
        ASSERT_TRUE(first) << qPrintable(error);
        c.check(p, *first);
        expectSecondRunIdle(p);
    }
}

TEST(ArchiveSync, APartnerWithoutTheNeededColumnsIsRefusedByName)
{
    Pair p;
    const QString foreign = p.folder.file(QStringLiteral("vecchio.db"));
    {
        auto db = Database::openSqlite(foreign, false);
        ASSERT_TRUE(db);
        const QSqlRecord clienti = p.local->db().record(QStringLiteral("clienti"));
        QStringList columns;
        for (int i = 0; i < clienti.count(); ++i)
            if (clienti.fieldName(i) != QLatin1String("last_check") && clienti.fieldName(i) != QLatin1String("ace"))
                columns << clienti.fieldName(i);
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE clienti (%1)").arg(columns.join(QStringLiteral(", ")))));
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE rilievi (codice INTEGER PRIMARY KEY, id, valore)")));
    }
    const QString notADatabase = p.folder.file(QStringLiteral("arc2003.mdb"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x01'));
    }
    const QByteArray before = fileHash(foreign);
    const std::optional<QString> refused = ArchiveSync::refusal(p.localPath, foreign);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, QStringLiteral("il file scelto non ha le colonne che servono a Velk: clienti.ace, "
                                       "clienti.last_check, rilievi.data, rilievi.dose_pre, rilievi.dose_new, "
                                       "rilievi.next_check, rilievi.intervallo, rilievi.referto, rilievi.res_log_1, "
                                       "rilievi.res_num_1, rilievi.res_txt_1"));
    QString error;
    EXPECT_FALSE(ArchiveSync::run(p.localPath, foreign, &error));
    EXPECT_EQ(error, *refused);
    EXPECT_EQ(fileHash(foreign), before);
    const std::optional<QString> notArchive = ArchiveSync::refusal(p.localPath, notADatabase);
    ASSERT_TRUE(notArchive);
    EXPECT_TRUE(notArchive->startsWith(QStringLiteral("il file scelto non è un archivio di Velk"))) << qPrintable(*notArchive);
    EXPECT_EQ(ArchiveSync::refusal(p.localPath, p.folder.file(QStringLiteral("manca.db"))),
              QStringLiteral("file non trovato: ") + p.folder.file(QStringLiteral("manca.db")));
    EXPECT_FALSE(QFile::exists(p.folder.file(QStringLiteral("manca.db"))));
}

TEST(ArchiveSync, AFailureHalfWayLeavesBothFilesAsTheyWere)
{
    Pair p;
    p.add(*p.local, kRossi, QStringLiteral("Rossi"));
    ASSERT_TRUE(setLastCheck(*p.local, kRossi, QDate(2026, 3, 1)));
    ASSERT_TRUE(addReading(*p.local, kRossi, QDate(2026, 3, 1), 2.5, 30));
    p.add(*p.partner, kRossi, QStringLiteral("Rossi"));
    ASSERT_TRUE(setLastCheck(*p.partner, kRossi, QDate(2026, 1, 1)));
    p.add(*p.partner, QStringLiteral("SOLO"), QStringLiteral("Verdi"));
    ASSERT_TRUE(addReading(*p.partner, QStringLiteral("SOLO"), QDate(2026, 1, 1), 2.0, 20));
    // The partner refuses the readings it would receive, after both files took patients.
    ASSERT_TRUE(p.partner->database().exec(
        QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON rilievi BEGIN SELECT RAISE(ABORT, 'disco guasto'); END")));
    p.local.reset();
    p.partner.reset();
    const QByteArray local = fileHash(p.localPath), partner = fileHash(p.partnerPath);
    QString error;
    EXPECT_FALSE(ArchiveSync::run(p.localPath, p.partnerPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("disco guasto"))) << qPrintable(error);
    EXPECT_EQ(fileHash(p.localPath), local);
    EXPECT_EQ(fileHash(p.partnerPath), partner);
}

namespace {

/// Both files with the same three readings of Rossi, as a first synchronisation leaves them.
struct SyncedPair : Pair {
    SyncedPair()
    {
        add(*local, kRossi, QStringLiteral("Rossi"));
        for (const auto &[day, inr] : {std::pair{QDate(2026, 1, 5), 2.4}, {QDate(2026, 2, 2), 2.6},
                                       {QDate(2026, 3, 2), 4.9}})
            addReading(*local, kRossi, day, inr, 30);
        QString error;
        const auto first = ArchiveSync::run(localPath, partnerPath, &error);
        EXPECT_TRUE(first && first->readingsToPartner == 3) << qPrintable(error);
        // The doctor corrects it later.
        QThread::msleep(5);
    }
    ArchiveDb &side(bool inLocal) { return inLocal ? *local : *partner; }
};

Rows days(ArchiveDb &a)
{
    return rows(a, QStringLiteral("SELECT data, valore FROM rilievi WHERE id = ? ORDER BY data, valore"), {kRossi});
}

} // namespace

TEST(ArchiveSync, DeletedOrRedatedReadingsStaySoInBothFilesAndASecondRunChangesNothing)
{
    const Rows kept = {{QStringLiteral("2026-01-05"), 2.4}, {QStringLiteral("2026-02-02"), 2.6}};
    const struct {
        const char *name;
        bool inLocal;
        QString change;
        Rows expected;
        QDate latest;
    } cases[] = {
        {"deleted in the local file", true, QStringLiteral("DELETE FROM rilievi WHERE data = '2026-03-02'"), kept,
         QDate(2026, 2, 2)},
        {"deleted in the partner", false, QStringLiteral("DELETE FROM rilievi WHERE data = '2026-03-02'"), kept,
         QDate(2026, 2, 2)},
        {"re-dated in the local file", true,
         QStringLiteral("UPDATE rilievi SET data = '2025-12-22' WHERE data = '2026-03-02'"),
         Rows{{QStringLiteral("2025-12-22"), 4.9}} + kept, QDate(2026, 2, 2)},
        {"re-dated in the partner", false,
         QStringLiteral("UPDATE rilievi SET data = '2025-12-22' WHERE data = '2026-03-02'"),
         Rows{{QStringLiteral("2025-12-22"), 4.9}} + kept, QDate(2026, 2, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncedPair p;
        ASSERT_TRUE(p.side(c.inLocal).database().exec(c.change));
        QString error;
        const auto run = ArchiveSync::run(p.localPath, p.partnerPath, &error);
        ASSERT_TRUE(run) << qPrintable(error);
        EXPECT_EQ(c.inLocal ? run->readingsDeletedPartner : run->readingsDeletedLocal, 1);
        EXPECT_EQ(c.inLocal ? run->readingsDeletedLocal : run->readingsDeletedPartner, 0);
        // Nothing comes back, nothing is there twice, and the wrong INR is nobody's latest.
        EXPECT_EQ(days(*p.local), c.expected);
        EXPECT_EQ(days(*p.partner), c.expected);
        for (ArchiveDb *a : {p.local.get(), p.partner.get()}) {
            const auto loaded = PatientLoader(*a).load(kRossi);
            ASSERT_TRUE(loaded && loaded->lastReading);
            EXPECT_EQ(loaded->lastReading->date, c.latest);
        }
        // Both files know of the deletion now.
        EXPECT_EQ(rows(*p.local, QStringLiteral("SELECT id, data, cancellato FROM rilievi_cancellati")),
                  rows(*p.partner, QStringLiteral("SELECT id, data, cancellato FROM rilievi_cancellati")));
        expectSecondRunIdle(p);
    }
}

TEST(ArchiveSync, AReadingEnteredOnADeletedDayAfterTheDeletionTravelsAndStays)
{
    SyncedPair p;
    ASSERT_TRUE(p.local->database().exec(QStringLiteral("DELETE FROM rilievi WHERE data = '2026-03-02'")));
    QThread::msleep(5);
    ASSERT_TRUE(addReading(*p.local, kRossi, QDate(2026, 3, 2), 3.0, 27.5));
    QString error;
    ASSERT_TRUE(ArchiveSync::run(p.localPath, p.partnerPath, &error)) << qPrintable(error);
    const Rows expected = {{QStringLiteral("2026-01-05"), 2.4},
                           {QStringLiteral("2026-02-02"), 2.6},
                           {QStringLiteral("2026-03-02"), 3.0}};
    EXPECT_EQ(days(*p.local), expected);
    EXPECT_EQ(days(*p.partner), expected);
    expectSecondRunIdle(p);
}

TEST(ArchiveSync, APatientDeletedWithHisReadingsComesBackWholeFromTheOtherFile)
{
    SyncedPair p;
    ASSERT_TRUE(p.local->database().exec(QStringLiteral("DELETE FROM clienti WHERE id = ?"), {kRossi}));
    ASSERT_TRUE(p.local->database().exec(QStringLiteral("DELETE FROM rilievi WHERE id = ?"), {kRossi}));
    QString error;
    const auto run = ArchiveSync::run(p.localPath, p.partnerPath, &error);
    ASSERT_TRUE(run) << qPrintable(error);
    EXPECT_EQ(run->readingsDeletedPartner, 0);
    EXPECT_EQ(days(*p.local), days(*p.partner));
    EXPECT_EQ(days(*p.local).size(), 3);
}

TEST(ArchiveSync, APartnerOfAnEarlierVelkIsBroughtUpToDateAndItsReadingsCountAsOlder)
{
    SyncedPair p;
    for (const char *sql :
         {"DROP INDEX clienti_lista", "DROP TRIGGER rilievi_inserito", "DROP TRIGGER rilievi_cancellato",
          "DROP TRIGGER rilievi_spostato", "DROP TABLE rilievi_cancellati",
          "ALTER TABLE rilievi DROP COLUMN inserito", "DELETE FROM velk_schema WHERE version > 3"})
        ASSERT_TRUE(p.partner->database().exec(QString::fromLatin1(sql)));
    p.partner.reset();
    ASSERT_TRUE(p.local->database().exec(QStringLiteral("DELETE FROM rilievi WHERE data = '2026-03-02'")));
    QString error;
    const auto run = ArchiveSync::run(p.localPath, p.partnerPath, &error);
    ASSERT_TRUE(run) << qPrintable(error);
    EXPECT_EQ(run->readingsDeletedPartner, 1);
    EXPECT_EQ(run->deletionsToPartner, 1);
    p.partner = ArchiveDb::open(p.partnerPath);
    ASSERT_TRUE(p.partner);
    EXPECT_EQ(days(*p.partner).size(), 2);
}

TEST(ArchiveSync, PatientRowsReplacedWithOtherClinicalValuesAreListed)
{
    Pair p;
    const QString kBianchi = QStringLiteral("BNCLRA60A41F205Y");
    const QString kVerdi = QStringLiteral("VRDNNA40A41F205Z");
    for (ArchiveDb *a : {p.local.get(), p.partner.get()}) {
        p.add(*a, kRossi, QStringLiteral("Rossi"));
        p.add(*a, kBianchi, QStringLiteral("Bianchi"));
        p.add(*a, kVerdi, QStringLiteral("Verdi"));
    }
    // Rossi: the partner's later row has another range, target and drug.
    ASSERT_TRUE(setLastCheck(*p.local, kRossi, QDate(2026, 1, 10), QStringLiteral("111")));
    ASSERT_TRUE(setLastCheck(*p.partner, kRossi, QDate(2026, 2, 1), QStringLiteral("222")));
    ASSERT_TRUE(p.partner->database().exec(
        QStringLiteral("UPDATE clienti SET min = 2.5, max = 3.5, target = 3, ace = 1 WHERE id = ?"), {kRossi}));
    // Bianchi: the later local row differs only in the telephone.
    ASSERT_TRUE(setLastCheck(*p.local, kBianchi, QDate(2026, 3, 1), QStringLiteral("333")));
    ASSERT_TRUE(setLastCheck(*p.partner, kBianchi, QDate(2026, 2, 1), QStringLiteral("444")));
    // Verdi: the later local row ended the therapy.
    ASSERT_TRUE(setLastCheck(*p.local, kVerdi, QDate(2026, 3, 1)));
    ASSERT_TRUE(setLastCheck(*p.partner, kVerdi, QDate(2026, 2, 1)));
    ASSERT_TRUE(p.local->database().exec(QStringLiteral("UPDATE clienti SET status = 0 WHERE id = ?"), {kVerdi}));

    QString error;
    const auto run = ArchiveSync::run(p.localPath, p.partnerPath, &error);
    ASSERT_TRUE(run) << qPrintable(error);
    EXPECT_EQ(run->patientsUpdatedLocal, 1);
    EXPECT_EQ(run->patientsUpdatedPartner, 2);
    const QString partnerWon = QStringLiteral(" (vale la scheda del database sincronizzato)");
    EXPECT_EQ(ArchiveSync::replacedLines(*run),
              (QStringList{QStringLiteral("Rossi Anna: range minimo 2 → 2,5") + partnerWon,
                           QStringLiteral("Rossi Anna: range massimo 3 → 3,5") + partnerWon,
                           QStringLiteral("Rossi Anna: target 2,5 → 3") + partnerWon,
                           QStringLiteral("Rossi Anna: farmaco warfarin → acenocumarolo") + partnerWon,
                           QStringLiteral("Verdi Anna: stato in terapia → non in terapia (vale la scheda "
                                          "dell'archivio locale)")}));
    // A second run replaces nothing.
    const auto second = ArchiveSync::run(p.localPath, p.partnerPath, &error);
    ASSERT_TRUE(second) << qPrintable(error);
    EXPECT_TRUE(second->replaced.isEmpty());
}
