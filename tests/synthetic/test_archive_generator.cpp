#include "ArchiveDb.h"
#include "ArchiveGenerator.h"
#include "Database.h"
#include "GenerateCommand.h"
#include "Indication.h"
#include "PatientList.h"
#include "PgTestServer.h"
#include "ServiceDb.h"
#include "UserStore.h"
#include "TaxCode.h"
#include "TempFolder.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 2);

std::optional<GeneratedCounts> generate(ServiceDb &service, ArchiveDb &archive, int patients, quint32 seed)
{
    GeneratorOptions o;
    o.patients = patients;
    o.years = 3;
    o.seed = seed;
    o.today = kToday;
    QString error;
    auto counts = ArchiveGenerator(service, QStringLiteral("DOC00001")).write(archive, o, &error);
    EXPECT_TRUE(counts) << qPrintable(error);
    return counts;
}

/// Every row the generator writes, as text, in a fixed order: equal digests, equal archives.
QByteArray digest(ArchiveDb &archive)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery q(archive.db());
    for (const char *sql :
         {"SELECT id, cognome, nome, completo, nascita, sesso, indirizzo, cap, comune, telefono, cellulare, "
          "email, diagnosi, min, target, max, ace, res_log_1, res_log_2, res_log_3, status, res_txt_1, res_num_2, "
          "res_nun_3, last_check, last_inr FROM clienti ORDER BY id",
          "SELECT id, data, valore, dose_pre, dose_new, next_check, intervallo, res_log_1 FROM rilievi "
          "ORDER BY id, data, codice",
          "SELECT id_cliente, data_evento, tipo_evento, descr_breve, status FROM eventi ORDER BY id_cliente, rowid"}) {
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql)));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Engines differ in types, not in values: yes/no, dates and numbers as text.
                const QString text = v.isNull() ? QStringLiteral("~")
                               : v.typeId() == QMetaType::Bool ? QString::number(v.toInt())
                               : v.typeId() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate)
                               : (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                                   ? QString::number(v.toDouble(), 'g', 7)
                                   : v.toString();
                hash.addData(QByteArray(text.toUtf8() + '\x1f'));
            }
    }
    return hash.result();
}

} // namespace

TEST(ArchiveGenerator, TheSameSeedGivesTheSameArchive)
{
    TempFolder folder;
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    auto first = ArchiveDb::create(folder.file(QStringLiteral("a.db")));
    auto second = ArchiveDb::create(folder.file(QStringLiteral("b.db")));
    auto other = ArchiveDb::create(folder.file(QStringLiteral("c.db")));
    generate(*service, *first, 40, 7);
    generate(*service, *second, 40, 7);
    generate(*service, *other, 40, 8);
    EXPECT_EQ(digest(*first), digest(*second));
    EXPECT_NE(digest(*first), digest(*other));
}

TEST(ArchiveGenerator, PatientsAndReadingsLookReal)
{
    TempFolder folder;
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    auto archive = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    const auto counts = generate(*service, *archive, 400, 3);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->patients, 400);

    QSet<QString> ranges;
    for (const Indication &i : IndicationStore(service->db()).all())
        ranges << QStringLiteral("%1|%2|%3|%4").arg(i.patologia).arg(i.min).arg(i.target).arg(i.max);
    QSet<QString> ids;
    int acenocoumarol = 0, inactive = 0;
    QSqlQuery q(archive->db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, cognome, nome, completo, diagnosi, min, target, max, ace, status, "
                                      "nascita, last_check FROM clienti")));
    while (q.next()) {
        const QString id = q.value(0).toString();
        EXPECT_TRUE(TaxCode::isWellFormed(id)) << qPrintable(id);
        EXPECT_FALSE(ids.contains(id)) << qPrintable(id);
        ids << id;
        EXPECT_EQ(q.value(3).toString(), q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString());
        EXPECT_TRUE(ranges.contains(QStringLiteral("%1|%2|%3|%4")
                                        .arg(q.value(4).toString())
                                        .arg(q.value(5).toDouble())
                                        .arg(q.value(6).toDouble())
                                        .arg(q.value(7).toDouble())))
            << qPrintable(q.value(4).toString());
        acenocoumarol += q.value(8).toBool();
        inactive += !q.value(9).toBool();
        const QDate birth = q.value(10).toDate();
        EXPECT_TRUE(birth.isValid() && birth.daysTo(kToday) / 365 >= 25) << qPrintable(id);
        EXPECT_EQ(q.value(11).toDate(),
                  archive->database().scalar(QStringLiteral("SELECT MAX(data) FROM rilievi WHERE id = ?"), {id}).toDate());
    }
    EXPECT_GT(acenocoumarol, 40); // about one in five
    EXPECT_LT(acenocoumarol, 120);
    EXPECT_GT(inactive, 10);
    EXPECT_GT(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM eventi")).toInt(), 0);

    // Readings 7 to 42 days apart, each starting from the dose the one before decided,
    // the INR around the targets.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, data, dose_pre, dose_new, valore FROM rilievi ORDER BY id, codice")));
    QString previousId;
    QDate previousDay;
    double previousDose = 0, inrs = 0;
    int readings = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QDate day = q.value(1).toDate();
        if (id == previousId) {
            const qint64 gap = previousDay.daysTo(day);
            EXPECT_TRUE(gap >= 7 && gap <= 42) << qPrintable(id) << " " << gap;
            EXPECT_DOUBLE_EQ(q.value(2).toDouble(), previousDose) << qPrintable(id);
        }
        EXPECT_LE(day, kToday);
        previousId = id;
        previousDay = day;
        previousDose = q.value(3).toDouble();
        inrs += q.value(4).toDouble();
        ++readings;
    }
    EXPECT_EQ(readings, counts->readings);
    EXPECT_NEAR(inrs / readings, 2.6, 0.4);
    // The search finds them through its stored keys.
    EXPECT_EQ(archive->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE completo_fold IS NULL")).toInt(), 0);
    EXPECT_FALSE(PatientList(*archive).startingWith(QStringLiteral("R")).isEmpty());
}

TEST(ArchiveGenerator, PostgresGetsTheSameArchive)
{
    VELK_REQUIRE_PG();
    PgScratch pg;
    ASSERT_FALSE(pg.address().isEmpty()) << qPrintable(pg.error());
    TempFolder folder;
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    auto file = ArchiveDb::create(folder.file(QStringLiteral("arc2003.db")));
    auto server = ArchiveDb::create(pg.address());
    ASSERT_TRUE(server);
    generate(*service, *file, 30, 11);
    generate(*service, *server, 30, 11);
    EXPECT_EQ(digest(*file), digest(*server));
}

TEST(GenerateCommand, WritesADataFolderOnceAndRefusesBadOptions)
{
    TempFolder folder;
    const QString home = folder.file(QStringLiteral("dati"));
    auto run = [](const QStringList &args) {
        QString out, err;
        QTextStream o(&out), e(&err);
        return runGenerateCommand(args, o, e);
    };
    const QStringList ok = {QStringLiteral("--home"), home, QStringLiteral("--patients"), QStringLiteral("5"),
                            QStringLiteral("--today"), QStringLiteral("2026-03-02")};
    EXPECT_EQ(run(ok), 0);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/arc2003.db")));
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/service.db")));
    EXPECT_EQ(run(ok), 1); // an archive that exists is never touched
    const QStringList bad[] = {{QStringLiteral("--patients"), QStringLiteral("5")},
                               {QStringLiteral("--home"), home, QStringLiteral("--patients"), QStringLiteral("0")},
                               {QStringLiteral("--home"), home, QStringLiteral("--seed"), QStringLiteral("-1")},
                               {QStringLiteral("--home"), home, QStringLiteral("--today"), QStringLiteral("2026-13-01")},
                               {QStringLiteral("--home"), home, QStringLiteral("--colour")}};
    for (const QStringList &args : bad)
        EXPECT_EQ(run(args), 2) << qPrintable(args.join(QLatin1Char(' ')));
}

TEST(GenerateCommand, TheFolderNamesItsDoctor)
{
    TempFolder folder;
    auto run = [&folder](const char *name, const QStringList &more) {
        QString out, err;
        QTextStream o(&out), e(&err);
        QStringList args = {QStringLiteral("--home"), folder.file(QString::fromLatin1(name)), QStringLiteral("--patients"),
                            QStringLiteral("3"), QStringLiteral("--today"), QStringLiteral("2026-03-02")};
        args << more;
        return runGenerateCommand(args, o, e);
    };
    auto firstUser = [&folder](const char *name) {
        auto service = ServiceDb::open(folder.file(QString::fromLatin1(name)) + QStringLiteral("/service.db"));
        return service ? UserStore(*service).firstName() : QString();
    };
    ASSERT_EQ(run("a", {QStringLiteral("--doctor"), QStringLiteral("Dott.ssa Laura Bianchi")}), 0);
    EXPECT_EQ(firstUser("a"), QStringLiteral("Dott.ssa Laura Bianchi"));
    ASSERT_EQ(run("b", {}), 0);
    EXPECT_EQ(firstUser("b"), QStringLiteral("Dott. Demo Velk"));
    EXPECT_EQ(run("c", {QStringLiteral("--doctor"), QStringLiteral("  ")}), 2);
}
