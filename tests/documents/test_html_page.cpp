#include "HtmlPageFixture.h"

#include <QDir>
#include <gtest/gtest.h>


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

TEST(HtmlPage, ADayWithoutPictureShowsNone)
{
    HtmlLayout layout = factoryLayout();
    const HtmlPage p(layout, inputs());
    const QString pill = p.linea_htm_pillola(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("1m.gif"));
    EXPECT_TRUE(pill.contains(QStringLiteral("<img border=0 src=\"file://")));
    EXPECT_TRUE(pill.contains(QStringLiteral("/images/1m.gif\"")));
    const QString none = p.linea_htm_pillola(QStringLiteral("b"), QStringLiteral("?"), QString());
    EXPECT_FALSE(none.contains(QStringLiteral("<img")));
    EXPECT_TRUE(none.endsWith(QStringLiteral(" width=16%></td></tr>")));
}

TEST(HtmlPage, PicturesOnlyForWarfarinWithTheSwitchOn)
{
    const HtmlLayout layout = factoryLayout();
    const QList<HtmlCalendarRow> rows = {
        {QStringLiteral("lunedì 2 marzo"), QStringLiteral("sospendere il trattamento"), QStringLiteral("0.gif"), true},
        {QStringLiteral("martedì 3 marzo"), QStringLiteral("una comp."), QStringLiteral("1c.gif"), false}};
    struct Case {
        bool acenocoumarol;
        bool pictures;
        int images;
    };
    for (const Case &c : {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        HtmlPageInputs in = inputs();
        in.acenocoumarol = c.acenocoumarol;
        HtmlPage page(layout, in);
        QString html;
        ASSERT_TRUE(page.compose(rows, c.pictures, QStringLiteral("prossimo controllo: venerdì 6 marzo"), html));
        // the day off never has a picture; the other day has one only for warfarin
        EXPECT_EQ(html.count(QStringLiteral("<img")), c.images) << c.acenocoumarol << c.pictures;
        EXPECT_TRUE(html.contains(QStringLiteral("sospendere il trattamento</td>")));
    }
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

TEST(HtmlPage, PiecesForASmallLayout)
{
    HtmlLayout layout;
    const char *values[] = {"1", "2", "3", "4", "80", "30", "70", "1", "0", "2",       // 0-9
                            "AA0000", "BB0000", "CC0000", "DD0000",                   // 10-13 backgrounds
                            "F0", "F1", "F2", "F3",                                   // 14-17 faces
                            " <b> ", "", " <b> ", "",                                 // 18-21 bold
                            "", " <i> ", "", " <i> ",                                 // 22-25 italic
                            "12", "9", "13", "8",                                     // 26-29 sizes
                            " <p align=center>", " <p align=left>", " <p align=right>", " <p align=left>",
                            "000001", "000002", "000003", "000004",                   // 34-37 colours
                            "111111", "FFFFFF", "FFFFFF", "align=center",             // 38-41
                            " <p align=left>", " <p align=center>", "F4", "F5", "10", "16",
                            " <b> ", "", "", " <i> ", "000005", "000006", "EE0000", "FF0000"};
    for (int k = 0; k < HtmlLayout::count; ++k)
        layout.setValue(k, QString::fromLatin1(values[k]));
    HtmlPageInputs in = inputs();
    const HtmlPage p(layout, in);
    EXPECT_EQ(p.linea_htm(QStringLiteral("lunedì 2 marzo"), QStringLiteral("una comp.")),
              QStringLiteral("<tr><td bgcolor=#BB0000 width=30%> <p align=left> <i>  <font face= F1 color=#000002 size=3>"
                             "lunedì 2 marzo</td><td bgcolor=#CC0000 width=70%> <p align=right> <b>  <font face= F2 "
                             "color=#000003 size=4> una comp.</td></tr>"));
    EXPECT_EQ(p.fondo_htm(QStringLiteral("prossimo controllo: venerdì 6 marzo")),
              QStringLiteral("<tr><td bgcolor=#FF0000 width=80% colspan=3> <p align=center> <i> <font face= F5 "
                             "color=#000006 size=4> prossimo controllo: venerdì 6 marzo</tr>"
                             "<tr><td bgcolor=#DD0000 width=80% colspan=3> <p align=left> <i> <font face= F3 "
                             "color=#000004 size=2> prospetto controllato e confermato in data 02/03/2026 alle ore "
                             "09:05&nbsp;da Dott. Bianchi</tr>"));
    QString head;
    HtmlPage withHead(layout, in);
    ASSERT_TRUE(withHead.testa_htm(head));
    EXPECT_TRUE(head.contains(QStringLiteral(" <body topmargin=1 leftmargin=2 rightmargin=3 bottommargin=4> "
                                             "<table align=center border=1 width=80% cellspacing=0 cellpadding=2 "
                                             "bordercolor=#111111 ><tr> <td bgcolor=#AA0000 colspan=3 > <p align=center> <b>  "
                                             "<font face=F0 color=#000001 size=3> Ambulatorio </font></b></i></u></td></tr>"
                                             "<tr><td bgcolor=#EE0000 width=80% colspan=3> <p align=left> <b> <font face= F4 "
                                             "color=#000005 size=3> farmaco: COUMADIN&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                                             "Sig. ROSSI MARIO</tr>")))
        << qPrintable(head.mid(head.indexOf(QStringLiteral("<body"))));
    EXPECT_TRUE(head.contains(QStringLiteral("charset=utf-8")));
}
