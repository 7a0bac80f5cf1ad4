#include "FrmHtml.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

struct FrmHtmlFixture : ::testing::Test {
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    HtmlLayout layout;
    ScriptedPrompter prompter;
    std::unique_ptr<FrmHtml> window;

    void SetUp() override
    {
        ASSERT_TRUE(layout.carica_layout(service->db(), false));
        window = std::make_unique<FrmHtml>(layout, service->db(), prompter, QStringLiteral("Studio <Rossi>"));
        window->show();
    }
    QSpinBox *spin(const QString &name) { return window->findChild<QSpinBox *>(name); }
    HtmlLayout saved()
    {
        HtmlLayout l;
        l.carica_layout(service->db(), false);
        return l;
    }
};

} // namespace

TEST_F(FrmHtmlFixture, ColumnWidthsAlwaysMakeAHundred)
{
    spin(QStringLiteral("UpDown2_1"))->setValue(30);
    EXPECT_EQ(layout.value(5), QStringLiteral("30"));
    EXPECT_EQ(layout.value(6), QStringLiteral("70"));
    EXPECT_EQ(spin(QStringLiteral("UpDown2_2"))->value(), 70);
    spin(QStringLiteral("UpDown2_2"))->setValue(55);
    EXPECT_EQ(layout.value(5), QStringLiteral("45"));
    EXPECT_TRUE(window->previewHtml().contains(QStringLiteral("width=45%")));
    EXPECT_TRUE(window->previewHtml().contains(QStringLiteral("Studio &lt;Rossi&gt;")));
}

TEST_F(FrmHtmlFixture, ClosingWithoutSavingWritesNothingAndSaveWritesAll)
{
    spin(QStringLiteral("UpDown1_0"))->setValue(77);
    window->findChild<QPushButton *>(QStringLiteral("Command5_1"))->click(); // annulla
    EXPECT_EQ(saved().value(0), QStringLiteral("20"));
    EXPECT_EQ(layout.value(0), QStringLiteral("77")); // stays in use until loaded again

    window = std::make_unique<FrmHtml>(layout, service->db(), prompter, QString());
    window->setFontChooser([](const QFont &) {
        QFont f(QStringLiteral("Courier New"), 16);
        f.setItalic(true);
        return std::optional<QFont>(f);
    });
    window->setColourChooser([](const QColor &) { return std::optional<QColor>(QColor(0x12, 0xAB, 0x0F)); });
    window->chooseFont(4);
    window->chooseColour(34);
    window->findChild<QPushButton *>(QStringLiteral("Command5_0"))->click(); // salva
    const HtmlLayout s = saved();
    EXPECT_EQ(s.value(0), QStringLiteral("77"));
    EXPECT_EQ(s.value(44), QStringLiteral("Courier New"));
    EXPECT_EQ(s.value(46), QStringLiteral("16"));
    EXPECT_EQ(s.value(50), QStringLiteral(" <i> "));
    EXPECT_EQ(s.value(48), QString());
    EXPECT_EQ(s.value(34), QStringLiteral("12AB0F"));
}

TEST_F(FrmHtmlFixture, BothDefaultCommandsLoadTheFactoryLayout)
{
    spin(QStringLiteral("UpDown1_1"))->setValue(99);
    ASSERT_TRUE(layout.salva_layout(service->db()));
    window->findChild<QPushButton *>(QStringLiteral("Command5_4"))->click();
    EXPECT_EQ(layout.value(1), QStringLiteral("20"));
    spin(QStringLiteral("UpDown1_1"))->setValue(98);
    window->findChild<QAction *>(QStringLiteral("default"))->trigger(); // F9
    EXPECT_EQ(layout.value(1), QStringLiteral("20"));
    window->findChild<QPushButton *>(QStringLiteral("Command5_3"))->click(); // precedenti: the saved one
    EXPECT_EQ(layout.value(1), QStringLiteral("99"));
}
