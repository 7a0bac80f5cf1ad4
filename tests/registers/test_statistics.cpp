#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "ArchiveFixture.h"
#include "Coverage.h"
#include "Database.h"
#include "PgTestServer.h"
#include "StatsCommand.h"
#include "TempFolder.h"
#include "TherapyStatistics.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 3, 2);
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);

void addEvent(ArchiveDb &archive, const QString &id, const QString &code, const QDate &date)
{
    const int i = AdverseEvents::typeIndex(code);
    ASSERT_GE(i, 0);
    ASSERT_GT(AdverseEvents::insert(archive.db(), {0, id, date, code, AdverseEvents::types()[i].description,
                                                   QString(), QStringLiteral("I")}),
              0);
}

// A small practice with the awkward patients of the statistics, by surname:
//   ALBA: readings only before the period (history gives coverage);
//   BRUNO: one reading ever, in the period;
//   CARLI: three readings all on one day;
//   D'ANGELO (id with an apostrophe): four readings, two events out of the period;
//   ESPOSITO: inactive, never listed.
void fillPractice(ArchiveDb &a)
{
    auto patient = [&a](const char *id, const char *surname, const char *name, bool active = true) {
        TestPatient p;
        p.id = QString::fromUtf8(id);
        p.cognome = QString::fromUtf8(surname);
        p.nome = QString::fromUtf8(name);
        p.active = active;
        p.nascita = QDate(1950, 3, 3); // 75 on 2 March 2026, the day before his birthday
        ASSERT_TRUE(addPatient(a, p));
    };
    patient("P4", "D'ANGELO", "ANNA");
    patient("P1", "ALBA", "MARIO");
    patient("P2", "BRUNO", "LUCIA");
    patient("P3", "CARLI", "PIETRO");
    patient("P5", "ESPOSITO", "ADA", false);
    ASSERT_TRUE(addReading(a, QStringLiteral("P1"), QDate(2024, 1, 1), 1.5, 20, 20));
    ASSERT_TRUE(addReading(a, QStringLiteral("P1"), QDate(2024, 1, 11), 2.5, 20, 20));
    ASSERT_TRUE(addReading(a, QStringLiteral("P2"), QDate(2025, 5, 5), 2.4, 30, 30));
    for (double inr : {2.0, 2.2, 2.4})
        ASSERT_TRUE(addReading(a, QStringLiteral("P3"), QDate(2025, 6, 1), inr, 25, 25));
    // Entered out of date order: the statistics take them by date.
    ASSERT_TRUE(addReading(a, QStringLiteral("P4"), QDate(2025, 3, 1), 2.0, 35, 30));
    ASSERT_TRUE(addReading(a, QStringLiteral("P4"), QDate(2025, 2, 1), 3.0, 30, 40));
    ASSERT_TRUE(addReading(a, QStringLiteral("P4"), QDate(2025, 4, 1), 2.6, 35, 35));
    ASSERT_TRUE(addReading(a, QStringLiteral("P4"), QDate(2024, 12, 1), 1.6, 40, 40));
    ASSERT_TRUE(addReading(a, QStringLiteral("P5"), QDate(2025, 4, 1), 2.6, 35, 35));
    addEvent(a, QStringLiteral("P4"), QStringLiteral("EMO"), QDate(2020, 1, 1));
    addEvent(a, QStringLiteral("P4"), QStringLiteral("IND"), QDate(2026, 2, 1));
    addEvent(a, QStringLiteral("P4"), QStringLiteral("ALT"), QDate(2019, 2, 1));
    addEvent(a, QStringLiteral("P4"), QStringLiteral("NDR"), QDate(2025, 2, 1));
    addEvent(a, QStringLiteral("P2"), QStringLiteral("ISC"), QDate(2025, 2, 1));
    addEvent(a, QStringLiteral("P5"), QStringLiteral("EMO"), QDate(2025, 2, 1));
}

void expectPracticeGrid(ArchiveDb &archive)
{
    QString error;
    const auto rows = TherapyStatistics::compute(archive.database(), kFrom, kTo, kToday, {}, &error);
    ASSERT_TRUE(rows) << qPrintable(error);
    ASSERT_EQ(rows->size(), 4);
    QStringList lines;
    for (qsizetype i = 0; i < rows->size(); ++i)
        lines << TherapyStatistics::cells(rows->at(i), int(i + 1), QLatin1Char(',')).join(QLatin1Char('|'));
    // N ID AGE SEX START DAYS NUM INRA INRD DOSE COP ISCH EMO ALT DRG INT OVR TTR
    const QStringList expected = {
        // No reading in the period: zeros, but the coverage of his history (1.5 -> 2.5 in 10 days).
        QStringLiteral("1|AM|75|M|00.00.00|0|0|0,0||0,0|50,0|0|0|0|WAR|0,0|0,0|"),
        // One reading ever: no deviation, no interval, no coverage, no time in range.
        QStringLiteral("2|BL|75|M|05/05/2025|0|1|2,4||30,0|0,0|1|0|0|WAR|0,0|0,0|"),
        // All on one day: no coverage either.
        QStringLiteral("3|CP|75|M|01/06/2025|0|3|2,2|0,2|25,0|0,0|0|0|0|WAR|0,0|0,0|"),
        // Period 1 Feb - 1 Apr: mean 2.533, sample deviation 0.503, mean dose before 35,
        // interval 59 / 2; events of any date, IND and ALT under ALT, NDR not counted.
        // Coverage over the history by date (1 Dec 1.6, 1 Feb 3.0, 1 Mar 2.0, 1 Apr 2.6):
        // 44 + 28 + 31 of 121 days; one step above max in each of the first two intervals;
        // the period's INR stays within 2-3 all the time.
        QStringLiteral("4|DA|75|M|01/02/2025|59|3|2,533|0,503|35,0|85,12|0|1|2|WAR|29,5|1,65|100,0")};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(rows->at(3).id, QStringLiteral("P4"));
}

std::unique_ptr<ArchiveDb> practice()
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    if (archive)
        fillPractice(*archive);
    return archive;
}

} // namespace

TEST(TherapyStatistics, GridOfTheAwkwardPatients)
{
    auto archive = practice();
    ASSERT_TRUE(archive);
    expectPracticeGrid(*archive);
}

TEST(TherapyStatistics, GridOfTheAwkwardPatientsOnPostgres)
{
    VELK_REQUIRE_PG();
    PgScratch scratch;
    QString error;
    auto archive = ArchiveDb::create(scratch.address(), &error);
    ASSERT_TRUE(archive) << qPrintable(error);
    fillPractice(*archive);
    expectPracticeGrid(*archive);
}

// The one pass over all readings gives what the per-patient reading of the main window
// gives: the coverage over the whole history and the period's count and mean.
TEST(TherapyStatistics, SetBasedFiguresAgreeWithEachPatientsOwn)
{
    auto archive = ArchiveDb::create(QStringLiteral(":memory:"));
    ASSERT_TRUE(archive);
    ASSERT_GT(fillArchive(*archive, 300), 250);
    const QDate from(2025, 3, 1);
    const QDate to(2025, 9, 30);
    const auto rows = TherapyStatistics::compute(archive->database(), from, to, kToday);
    ASSERT_TRUE(rows);
    const int active = archive->database()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM clienti WHERE status <> ?"), {false})
                           .toInt();
    ASSERT_EQ(rows->size(), active);
    for (const StatisticsRow &row : *rows) {
        SCOPED_TRACE(qPrintable(row.id));
        QSqlQuery q(archive->db());
        q.prepare(QStringLiteral("SELECT min, max FROM clienti WHERE id = ?"));
        q.addBindValue(row.id);
        ASSERT_TRUE(q.exec() && q.next());
        const float min = q.value(0).toFloat();
        const float max = q.value(1).toFloat();
        const std::optional<Coverage> c = nuova_copertura(archive->database(), row.id, min, max);
        EXPECT_NEAR(row.coverage, c ? double(c->coverage) : 0.0, 1e-4);
        EXPECT_NEAR(row.overRange, c ? double(c->overRange) : 0.0, 1e-4);
        q.prepare(QStringLiteral(
            "SELECT COUNT(*), AVG(valore) FROM rilievi WHERE id = ? AND data >= ? AND data <= ?"));
        q.addBindValue(row.id);
        q.addBindValue(from.toString(Qt::ISODate));
        q.addBindValue(to.toString(Qt::ISODate));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(row.count, q.value(0).toInt());
        EXPECT_NEAR(row.meanInr, q.value(1).toDouble(), 1e-9);
    }
}

TEST(TherapyStatistics, CopiedTextWithAndWithoutLegend)
{
    auto archive = practice();
    ASSERT_TRUE(archive);
    const auto rows = TherapyStatistics::compute(archive->database(), kFrom, kTo, kToday);
    ASSERT_TRUE(rows);
    const QString doctor = QStringLiteral("Dott. Mario Rossi");
    const QString bare = TherapyStatistics::gridText(*rows, doctor, kToday, false, QLatin1Char(','));
    EXPECT_TRUE(
        bare.startsWith(QStringLiteral("N\tID\tAGE\tSEX\tSTART\tDAYS\tNUM\tINRA\tINRD\tDOSE\tCOP\tISCH\tEMO\t"
                                       "ALT\tDRG\tINT\tOVR\tTTR\t\r\n1\tAM\t75\t")));
    // The empty row, the blank line, and the title line last.
    EXPECT_TRUE(bare.endsWith(QString(18, QLatin1Char('\t')) +
                              QStringLiteral("\r\n\r\nDott. Mario Rossi 02/03/2026 Rapporto Gestione TAO")));
    const QString legend = TherapyStatistics::gridText(*rows, doctor, kToday, true, QLatin1Char(','));
    EXPECT_TRUE(legend.startsWith(bare + QStringLiteral("\r\nID: iniziali - AGE: età")));
    EXPECT_TRUE(
        legend.contains(QStringLiteral("\r\nISCH: episodi ischemici nel periodo  EMO: episodi emorragici "
                                       "ALT: altri eff. indesiderati\r\n")));
}

TEST(TherapyStatistics, PracticeSummaryCountsTheTimeInRange)
{
    QList<StatisticsRow> rows(5);
    rows[0].timeInRange = 100;
    rows[1].timeInRange = 70;
    rows[2].timeInRange = 65;
    rows[3].timeInRange = 5;
    rows[0].count = 3;
    rows[4].count = 1; // no time in range: counted as a patient, not in the shares
    const PracticeSummary s = TherapyStatistics::summary(rows);
    EXPECT_EQ(s.patients, 5);
    EXPECT_EQ(s.readings, 4);
    EXPECT_EQ(s.patientsWithTtr, 4);
    ASSERT_TRUE(s.meanTtr);
    EXPECT_DOUBLE_EQ(*s.meanTtr, 60.0);
    EXPECT_DOUBLE_EQ(s.shareAtLeast60, 75.0);
    EXPECT_DOUBLE_EQ(s.shareAtLeast70, 50.0);
    EXPECT_EQ(s.histogram, QList<int>({1, 0, 0, 0, 0, 0, 1, 1, 0, 1}));
    EXPECT_FALSE(TherapyStatistics::summary({}).meanTtr);
}

// The workbook read back: the cells from A1 as inline texts in the text format "@".
TEST(XlsxSheet, CellsAreTextsFromA1)
{
    TempFolder folder;
    const QString path = folder.path() + QStringLiteral("/rapporto_tao.xlsx");
    ASSERT_TRUE(XlsxSheet::write(path, {{QStringLiteral("N"), QStringLiteral("ID")},
                                        {QStringLiteral("1"), QStringLiteral("D'A & <B>")},
                                        {},
                                        {QStringLiteral("Dott. Rossi 02/03/2026 Rapporto Gestione TAO")}}));
    auto unzip = [&path](const QString &member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString sheet = unzip(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty()) << "unzip is needed to read the workbook back";
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>N</t></is></c>")));
    EXPECT_TRUE(sheet.contains(
        QStringLiteral("<c r=\"B2\" s=\"1\" t=\"inlineStr\"><is><t>D'A &amp; &lt;B&gt;</t></is></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A4\" s=\"1\" t=\"inlineStr\"><is><t>Dott. Rossi")));
    EXPECT_TRUE(unzip(QStringLiteral("xl/styles.xml")).contains(QStringLiteral("formatCode=\"@\"")));
    // A folder that does not exist: a failure with a reason, and nothing written.
    QString error;
    EXPECT_FALSE(XlsxSheet::write(folder.path() + QStringLiteral("/no/such.xlsx"), {{QStringLiteral("x")}},
                                  {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("rapporto_tao.xlsx")});
}

TEST(StatsCommand, PrintsTheHeadingThenOneRowPerActivePatient)
{
    TempFolder folder;
    {
        auto archive = ArchiveDb::create(folder.path() + QStringLiteral("/arc2003.db"));
        ASSERT_TRUE(archive);
        fillPractice(*archive);
    }
    struct Case {
        QStringList extra;
        QString heading;
        QString last;
    } cases[] = {
        {{},
         QStringLiteral("N\tID\tAGE"),
         QStringLiteral("4\tDA\t75\tM\t01/02/2025\t59\t3\t2.533\t0.503\t35.0")},
        {{QStringLiteral("--csv")},
         QStringLiteral("N,ID,AGE"),
         QStringLiteral("4,DA,75,M,01/02/2025,59,3,2.533")},
    };
    for (const Case &c : cases) {
        QString output;
        QString errors;
        QTextStream out(&output);
        QTextStream err(&errors);
        const QStringList args = QStringList{QStringLiteral("--home"),  folder.path(),
                                             QStringLiteral("--from"),  QStringLiteral("2025-01-01"),
                                             QStringLiteral("--to"),    QStringLiteral("2025-12-31"),
                                             QStringLiteral("--today"), QStringLiteral("2026-03-02")} +
                                 c.extra;
        ASSERT_EQ(runStatsCommand(args, out, err), 0) << qPrintable(errors);
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines.first().startsWith(c.heading));
        EXPECT_TRUE(lines.last().startsWith(c.last)) << qPrintable(lines.last());
    }
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    EXPECT_EQ(runStatsCommand({QStringLiteral("--home"), folder.path(), QStringLiteral("--from"),
                               QStringLiteral("2025-13-01")},
                              out, err),
              2);
    EXPECT_EQ(runStatsCommand({QStringLiteral("--home"), folder.path() + QStringLiteral("/none")}, out, err),
              1);
}
