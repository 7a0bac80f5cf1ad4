#include "HtmlLayout.h"
#include "HtmlPage.h"
#include "ServiceDb.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString resources()
{
    return qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/resources");
}

HtmlLayout factoryLayout()
{
    static auto service = ServiceDb::create(QStringLiteral(":memory:"));
    HtmlLayout layout;
    EXPECT_TRUE(layout.carica_layout(service->db(), true));
    return layout;
}

HtmlPageInputs inputs()
{
    HtmlPageInputs in;
    in.heading = QStringLiteral("Ambulatorio");
    in.patientId = QStringLiteral("RSSMRA50A01H501U");
    in.patientName = QStringLiteral("ROSSI MARIO");
    in.sex = QStringLiteral("M");
    in.rangeMin = 2.0f;
    in.rangeMax = 3.0f;
    in.previousInr = 2.4f;
    in.lastInr = 3.8f;
    in.currentDose = 35;
    in.newDose = 31.25f;
    in.coverage = 72.5;
    in.doctorName = QStringLiteral("Dott. Bianchi");
    in.now = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    in.resourceFolder = resources();
    return in;
}

} // namespace

TEST(HtmlPage, FontSizesFromPoints)
{
    const struct {
        double points;
        int html;
    } cases[] = {{8, 2}, {9, 3}, {12, 3}, {13, 4}, {16, 4}, {17, 5}, {8.6, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(dimensione_htm(c.points), c.html) << c.points;
}

TEST(HtmlPage, BorderColoursAndTheFactoryLayout)
{
    HtmlLayout layout = factoryLayout();
    for (int k = 0; k < HtmlLayout::count; ++k)
        EXPECT_FALSE(layout.value(k).isNull() && k < 10) << k;
    QString page;
    HtmlPage white(layout, inputs());
    ASSERT_TRUE(white.testa_htm(page));
    EXPECT_TRUE(page.contains(QStringLiteral(" bordercolor=#9AA7B8 >")));
    EXPECT_FALSE(page.contains(QStringLiteral("bordercolorlight")));
    layout.setValue(39, QStringLiteral("EEEEEE"));
    page.clear();
    HtmlPage shaded(layout, inputs());
    ASSERT_TRUE(shaded.testa_htm(page));
    EXPECT_TRUE(page.contains(QStringLiteral(" bordercolor=#9AA7B8 bordercolorlight=#EEEEEE bordercolordark=#FFFFFF >")));
}

TEST(HtmlPage, OutsideTextCannotBreakThePage)
{
    HtmlLayout layout = factoryLayout();
    HtmlPageInputs in = inputs();
    in.patientName = QStringLiteral("<B>ROSSI & FIGLI</B>");
    in.heading = QStringLiteral("Studio <script>alert(1)</script>");
    HtmlPage p(layout, in);
    QString page;
    ASSERT_TRUE(p.testa_htm(page));
    EXPECT_TRUE(page.contains(QStringLiteral("Sig. &lt;B&gt;ROSSI &amp; FIGLI&lt;/B&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>alert")));
    EXPECT_TRUE(p.linea_htm(QStringLiteral("lunedì 2 marzo"), QStringLiteral("a<b")).contains(QStringLiteral("a&lt;b")));
}

TEST(HtmlPage, ChartSeriesAndBand)
{
    HtmlLayout layout = factoryLayout();
    HtmlPageInputs in = inputs();
    EXPECT_EQ(HtmlPage(layout, in).serie_inr(), QStringLiteral("(2.4,3.8)"));
    for (int i = 0; i < 20; ++i)
        in.storedInr << float(1.5 + i * 0.1); // latest first
    EXPECT_EQ(HtmlPage(layout, in).serie_inr(), QStringLiteral("(2.3,2.2,2.1,2,1.9,1.8,1.7,1.6,1.5,3.8)"));

    const struct {
        float min, max;
        const char *call;
    } bands[] = {{2.0f, 3.0f, "jg.fillRect(ax+2,ay+15,al-2,15);"},
                 {2.5f, 3.5f, "jg.fillRect(ax+2,ay+8,al-2,15);"},
                 {2.0f, 2.5f, "jg.fillRect(ax+2,ay+23,al-2,7);"}};
    for (const auto &b : bands) {
        in.rangeMin = b.min;
        in.rangeMax = b.max;
        QString script;
        ASSERT_TRUE(HtmlPage(layout, in).grafico_htm(script));
        EXPECT_TRUE(script.contains(QString::fromLatin1(b.call))) << b.min << "-" << b.max;
        EXPECT_TRUE(script.contains(QStringLiteral("Array.of(2.3,2.2,2.1,2,1.9,1.8,1.7,1.6,1.5,3.8)")));
        EXPECT_TRUE(script.contains(QStringLiteral("var n = 10;")));
        EXPECT_FALSE(script.contains(QStringLiteral("fill_range")));
    }
}

TEST(HtmlPage, SummaryBoxOnlyForALoadedPatient)
{
    HtmlLayout layout = factoryLayout();
    HtmlPageInputs in = inputs();
    in.patientId.clear();
    QString page;
    ASSERT_TRUE(HtmlPage(layout, in).chiusura_htm(page));
    EXPECT_EQ(page, QStringLiteral("</table><div align=center></body></html>"));

    page.clear();
    ASSERT_TRUE(HtmlPage(layout, inputs()).chiusura_htm(page));
    EXPECT_TRUE(page.contains(QStringLiteral("<td width=20% align=center>31,25 (-3,75)</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("72,5%</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("id=myCanvas")));

    in = inputs();
    in.resourceFolder = QStringLiteral("/nonexistent");
    QString error;
    page.clear();
    EXPECT_FALSE(HtmlPage(layout, in).chiusura_htm(page, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("routine.txt")));
}

TEST(HtmlPage, PillPictureRepeatsThePreviousDay)
{
    HtmlLayout layout = factoryLayout();
    HtmlPage p(layout, inputs());
    EXPECT_TRUE(p.linea_htm_pillola(QStringLiteral("a"), QStringLiteral("x"), QString()).contains(QStringLiteral("images/0.gif")));
    EXPECT_TRUE(p.linea_htm_pillola(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("1m.gif")).contains(QStringLiteral("images/1m.gif\"")));
    const QString again = p.linea_htm_pillola(QStringLiteral("b"), QStringLiteral("?"), QString());
    EXPECT_TRUE(again.contains(QStringLiteral("images/1m.gif\"")));
    EXPECT_TRUE(again.contains(QStringLiteral("src=\"file://")));
}

TEST(HtmlLayout, SavedLayoutRoundTrips)
{
    auto service = ServiceDb::create(QStringLiteral(":memory:"));
    HtmlLayout layout;
    ASSERT_TRUE(layout.carica_layout(service->db(), false));
    layout.setValue(5, QStringLiteral("30"));
    layout.setValue(6, QStringLiteral("70"));
    ASSERT_TRUE(layout.salva_layout(service->db()));
    HtmlLayout again;
    ASSERT_TRUE(again.carica_layout(service->db(), false));
    EXPECT_EQ(again.value(5), QStringLiteral("30"));
    HtmlLayout factory;
    ASSERT_TRUE(factory.carica_layout(service->db(), true));
    EXPECT_EQ(factory.value(5), QStringLiteral("40")); // the factory layout is never written
    EXPECT_EQ(factory.value(18), QStringLiteral(" <b> "));
}
