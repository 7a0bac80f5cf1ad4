#include "LogoSetting.h"
#include "PatientListPrint.h"
#include "PrintSettings.h"
#include "RichTextPrinter.h"
#include "ServiceDb.h"
#include "TempFolder.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<ServiceDb> factoryService()
{
    QString error;
    auto service = ServiceDb::create(QStringLiteral(":memory:"), &error);
    EXPECT_TRUE(service) << qPrintable(error);
    return service;
}

} // namespace

TEST(PrintSettings, FactoryValuesFitTheReport)
{
    auto service = factoryService();
    ASSERT_TRUE(service);
    QString error;
    const PrintSettings s = PrintSettings::read(service->db(), &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // A4 with 2 cm margins all round, the milligram column, Arial 11.
    EXPECT_EQ(s.margins.top, 1134);
    EXPECT_EQ(s.margins.left, 1134);
    EXPECT_TRUE(s.doseColumn);
    EXPECT_FALSE(s.separatorLine);
    EXPECT_FALSE(s.doubleSpacing);
    EXPECT_EQ(s.separatorLength, 40);
    EXPECT_EQ(s.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(s.font.size, 11);
    // Stops within 1..500 and increasing: the stored ones are not changed on reading.
    EXPECT_EQ(s.tabStops, (std::array<int, 4>{{210, 390, 480, 500}}));
}

TEST(PrintSettings, WrittenSettingsReadBack)
{
    auto service = factoryService();
    ASSERT_TRUE(service);
    PrintSettings s;
    s.margins = {500, 600, 700, 800};
    s.separatorLine = true;
    s.separatorLength = 33;
    s.doseColumn = false;
    s.doubleSpacing = true;
    s.tabStops = {{100, 200, 300, 400}};
    QString error;
    ASSERT_TRUE(s.writeLayout(service->db(), &error)) << qPrintable(error);
    ReportFont font;
    font.name = QStringLiteral("Times New Roman");
    font.size = 14;
    font.bold = true;
    font.underline = true;
    font.color = ReportFont::colorValue(QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(PrintSettings::writeFont(service->db(), font, &error)) << qPrintable(error);

    const PrintSettings back = PrintSettings::read(service->db());
    EXPECT_EQ(back.margins.top, 500);
    EXPECT_EQ(back.margins.bottom, 600);
    EXPECT_EQ(back.margins.left, 700);
    EXPECT_EQ(back.margins.right, 800);
    EXPECT_TRUE(back.separatorLine);
    EXPECT_EQ(back.separatorLength, 33);
    EXPECT_FALSE(back.doseColumn);
    EXPECT_TRUE(back.doubleSpacing);
    EXPECT_EQ(back.tabStops, s.tabStops);
    EXPECT_EQ(back.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(back.font.size, 14);
    EXPECT_TRUE(back.font.bold);
    EXPECT_FALSE(back.font.italic);
    EXPECT_TRUE(back.font.underline);
    // Red in the low byte, as the practice's records keep colours.
    EXPECT_EQ(back.font.color, 0x563412);
    EXPECT_EQ(back.font.qcolor(), QColor(0x12, 0x34, 0x56));
}

TEST(PrintSettings, EmptyFontRecordMeansArialTen)
{
    auto service = factoryService();
    ASSERT_TRUE(service);
    QSqlQuery(service->db()).exec(QStringLiteral("UPDATE fonts SET nome = NULL, size = NULL WHERE numero = 1"));
    const PrintSettings s = PrintSettings::read(service->db());
    EXPECT_EQ(s.font.name, QStringLiteral("Arial"));
    EXPECT_EQ(s.font.size, 10);
}

TEST(PrintSettings, TabStopsStayIncreasingAndWithinFiveHundred)
{
    EXPECT_EQ(PrintSettings::orderedTabStops({{100, 100, 50, 60}}), (std::array<int, 4>{{100, 101, 102, 103}}));
    EXPECT_EQ(PrintSettings::orderedTabStops({{600, 20, 30, 40}}), (std::array<int, 4>{{500, 501, 502, 503}}));
    EXPECT_EQ(PrintSettings::orderedTabStops({{0, 150, 300, 450}}), (std::array<int, 4>{{1, 150, 300, 450}}));
}

TEST(PrintSettings, MarginsInMillimetres)
{
    EXPECT_EQ(PrintSettings::marginMillimetres(1110), QStringLiteral("20"));
    EXPECT_EQ(PrintSettings::marginTenths(1110), 200);
    EXPECT_EQ(PrintSettings::marginMillimetres(1134), QStringLiteral("20,4"));
    EXPECT_EQ(PrintSettings::marginMillimetres(1134, QLatin1Char('.')), QStringLiteral("20.4"));
    EXPECT_EQ(PrintSettings::marginMillimetres(0), QStringLiteral("0"));
}

TEST(RichTextPrinter, DrawingRectangleLeavesTheMarginsFromThePaper)
{
    // A4 in twips, 1 cm unprintable on the left and 0.5 cm at the top.
    const QRectF r = RichTextPrinter::drawingRect({1134, 1134, 567, 567}, QSizeF(11906, 16838), QPointF(567, 283));
    EXPECT_DOUBLE_EQ(r.left(), 0);
    EXPECT_DOUBLE_EQ(r.top(), 851);
    EXPECT_DOUBLE_EQ(r.right(), 11906 - 567 - 567);
    EXPECT_DOUBLE_EQ(r.bottom(), 16838 - 1134 - 283);
}

TEST(LogoSetting, OneFormThatSurvivesARestart)
{
    TempFolder folder;
    const QString chosen = folder.path() + QStringLiteral("/loghi/../studio.png");
    const QString stored = LogoSetting::stored(chosen);
    EXPECT_EQ(stored, QDir::cleanPath(folder.path() + QStringLiteral("/studio.png")));
    // What is stored is what the next start finds, wherever the program's folder is.
    EXPECT_EQ(LogoSetting::resolve(stored, QStringLiteral("/opt/velk/share/velk/logo")), stored);
    // Older records hold a bare name of the program's logo folder.
    EXPECT_EQ(LogoSetting::resolve(QStringLiteral("studio.jpg"), QStringLiteral("/opt/velk/logo")),
              QStringLiteral("/opt/velk/logo/studio.jpg"));
    EXPECT_TRUE(LogoSetting::resolve(LogoSetting::none(), QStringLiteral("/opt/velk/logo")).isEmpty());
    EXPECT_TRUE(LogoSetting::resolve(QString(), QStringLiteral("/opt/velk/logo")).isEmpty());
}

TEST(PatientListPrint, FortyEightLinesAPage)
{
    QList<PatientListLine> lines(49);
    const auto pages = PatientListPrint::pages(lines);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0).size(), 48);
    EXPECT_EQ(pages.at(1).size(), 1);
    EXPECT_TRUE(PatientListPrint::pages({}).isEmpty());
}

TEST(PatientListPrint, ColumnsOfALine)
{
    PatientListLine l;
    l.active = false;
    l.name = QStringLiteral("ROSSI MARIO");
    l.sex = QStringLiteral("M");
    l.birth = QDate(1950, 3, 3);
    l.acenocoumarol = true;
    l.lastCheck = QDate(2026, 2, 2);
    l.lastInr = 2.3f;
    l.indication = QStringLiteral("FA");
    const auto cells = PatientListPrint::columns(l, 7, QLatin1Char(','));
    const QList<std::pair<int, QString>> expected = {
        {1, QStringLiteral("7")},           {6, QStringLiteral("I")},
        {10, QStringLiteral("ROSSI MARIO")}, {40, QStringLiteral("M")},
        {45, QStringLiteral("03/03/1950")}, {61, QString()},
        {73, QStringLiteral("A")},          {79, QStringLiteral("02/02/2026")},
        {90, QStringLiteral("2,3")},        {96, QStringLiteral("FA")}};
    EXPECT_EQ(cells, expected);
}
