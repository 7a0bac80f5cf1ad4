#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "CentreReport.h"
#include "Database.h"
#include "PgTestServer.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(VELK_TEST_DATA "/centre_report.xml");
const QString kSchema = QStringLiteral(VELK_SOURCE_DIR "/resources/xml/taodata.xsd");

// Two patients with readings in 2025 (one inactive), one with readings only in 2024, and a
// reading of 2025 whose patient row is gone.
void fillCentreArchive(ArchiveDb &a)
{
    auto patient = [&a](const char *id, bool active, bool ace, double weight, const char *diagnosis) {
        TestPatient p;
        p.id = QString::fromUtf8(id);
        p.cognome = QStringLiteral("ROSSI");
        p.nome = QString::fromUtf8(id);
        p.active = active;
        p.acenocoumarol = ace;
        p.nascita = QDate(1940, 5, 17);
        p.min = 2.5f;
        p.target = 3;
        p.max = 3.5f;
        ASSERT_TRUE(addPatient(a, p));
        ASSERT_TRUE(a.database().exec(
            QStringLiteral("UPDATE clienti SET res_num_2 = ?, res_nun_3 = ?, diagnosi = ? "
                           "WHERE id = ?"),
            {weight > 0 ? QVariant(weight) : QVariant(), weight > 0 ? QVariant(172.5) : QVariant(),
             QString::fromUtf8(diagnosis), p.id}));
    };
    patient("B'1", true, false, 71.5, "Fibrillazione Atriale non valvolare");
    patient("A2", false, true, 0, "protesi valvolare MECCANICA");
    patient("C3", true, false, 60, "embolia polmonare e trombosi venosa");
    ASSERT_TRUE(addReading(a, QStringLiteral("B'1"), QDate(2023, 6, 1), 2.0, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("B'1"), QDate(2025, 2, 3), 2.35, 32.5));
    ASSERT_TRUE(addReading(a, QStringLiteral("B'1"), QDate(2025, 3, 3), 2.8, 31.25));
    ASSERT_TRUE(addReading(a, QStringLiteral("A2"), QDate(2025, 12, 31), 3.125, 17.5));
    ASSERT_TRUE(addReading(a, QStringLiteral("C3"), QDate(2024, 12, 31), 2.5, 20));
    ASSERT_TRUE(addReading(a, QStringLiteral("ZZ"), QDate(2025, 5, 5), 2.5, 20));
}

const CentreReportInput kInput{QStringLiteral("D'Ar & <C>, 1"), QStringLiteral("  42 "),
                               QStringLiteral("Velk11.1"), QDate(2025, 1, 1), QDate(2025, 12, 31)};

QString validate(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), kSchema, path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

void expectFixture(ArchiveDb &archive)
{
    int number = 101;
    QString error;
    const std::optional<QString> document = CentreReport::build(archive.database(), kInput, number, &error);
    ASSERT_TRUE(document) << qPrintable(error);
    EXPECT_EQ(number, 303);
    QFile fixture(kFixture);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = CentreReport::encode(*document);
    const QByteArray expected = fixture.readAll();
    EXPECT_EQ(bytes, expected);
    if (bytes != expected) {
        // What was written, beside the fixture's name, to compare or to take as the new fixture.
        QFile actual(QDir::temp().filePath(QStringLiteral("centre_report.actual.xml")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(bytes);
    }

    TempFolder folder;
    const QString path = folder.path() + QLatin1Char('/') + CentreReport::fileName(kInput.from);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Report2025.xml")));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_EQ(validate(path), QString());
}

} // namespace

TEST(CentreReport, DiagnosisCodesTakeTheFirstRuleThatMatches)
{
    const struct {
        const char *text;
        const char *code;
    } cases[] = {{"FIBRILLAZIONE ATRIALE", "FA"},
                 {"protesi valvolare meccanica", "PVM"},
                 {"Embolia polmonare dopo trombosi venosa profonda", "EP"},
                 {"trombosi venosa profonda", "TVP"},
                 {"valvola biologica", "PVB"},
                 {"difetto della coagulazione", "ECA"},
                 {"cardiopatia dilatativa", ""},
                 {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(CentreReport::diagnosisCode(QString::fromUtf8(c.text)), QString::fromLatin1(c.code))
            << c.text;
}

// The document byte for byte: Windows-1252, CR LF, tabs, the patients in id order with
// their readings latest first, 101 and 202, the empty weight, 2,35 as 2.35, the inactive
// patient included, the orphan reading and the patient without readings in the period
// left out, the centre's name escaped with its apostrophe and comma kept.
TEST(CentreReport, DocumentMatchesTheFixtureAndTheSchema)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    fillCentreArchive(*archive);
    expectFixture(*archive);
}

TEST(CentreReport, DocumentMatchesTheFixtureOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    fillCentreArchive(*archive);
    expectFixture(*archive);
}

TEST(CentreReport, NumbersGoOnAcrossReportsAndAnEmptyPeriodIsWellFormed)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    fillCentreArchive(*archive);
    int number = 101;
    ASSERT_TRUE(CentreReport::build(archive->database(), kInput, number));
    const std::optional<QString> second = CentreReport::build(archive->database(), kInput, number);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->contains(QStringLiteral("<idpaz>303</idpaz>")));
    EXPECT_TRUE(second->contains(QStringLiteral("<idpaz>404</idpaz>")));
    EXPECT_EQ(number, 505);

    CentreReportInput empty = kInput;
    empty.from = QDate(2030, 1, 1);
    empty.to = QDate(2030, 12, 31);
    empty.number.clear();
    const std::optional<QString> none = CentreReport::build(archive->database(), empty, number);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none,
              QStringLiteral("<?xml version = \"1.0\" encoding=\"Windows-1252\" standalone=\"yes\"?>\r\n"
                             "<TAOData>\r\n</TAOData>\r\n"));
    EXPECT_EQ(number, 505);
    TempFolder folder;
    const QString path = folder.path() + QStringLiteral("/Report2030.xml");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(CentreReport::encode(*none));
    out.close();
    EXPECT_EQ(validate(path), QString());

    // A character Windows-1252 lacks becomes a character reference.
    EXPECT_EQ(CentreReport::encode(QStringLiteral("è€ő")), QByteArray("\xE8\x80&#x151;\r\n"));
}
