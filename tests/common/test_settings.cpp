#include "Settings.h"
#include "TempFolder.h"
#include "WindowPlacement.h"

#include <gtest/gtest.h>

TEST(Settings, FreshUserGetsTheProgramDefaults)
{
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("Velk.ini"));
    Settings s(ini);
    struct {
        const char *section, *key, *expected;
    } cases[] = {{"start", "service_option", "0"}, {"start", "arc_remote", "0"},
                 {"start", "diagnostico", "0"},    {"start", "nopass", "0"},
                 {"millewindb", "Accertamenti", "1"}, {"millewindb", "Diario", "1"},
                 {"millewindb", "Sintetico", "1"}, {"Config", "INR_MW_Code", "2631"},
                 {"Config", "TP_MWIN_Code", " 961"}, {"Config", "INR_NT_Code", "90.75.4"},
                 {"Config", "TP_DESCR", "INR"}};
    for (const auto &c : cases)
        EXPECT_EQ(s.value(QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;
    EXPECT_FALSE(s.isOn(QStringLiteral("start"), QStringLiteral("diagnostico")));
    // reading wrote nothing
    EXPECT_FALSE(QFile::exists(ini));
}

TEST(Settings, ValuesSurviveTheRoundTripExactly)
{
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("Velk.ini"));
    const QString values[] = {QStringLiteral(" 961"), QStringLiteral("a;b=c"), QStringLiteral("è à"),
                              QStringLiteral("@:@origine=x@:@branche=|3|"), QStringLiteral("-1")};
    {
        Settings s(ini);
        int i = 0;
        for (const QString &v : values)
            s.setValue(QStringLiteral("Config"), QStringLiteral("k%1").arg(i++), v);
    }
    Settings again(ini);
    int i = 0;
    for (const QString &v : values)
        EXPECT_EQ(again.value(QStringLiteral("Config"), QStringLiteral("k%1").arg(i++)), v);
    EXPECT_TRUE(again.isOn(QStringLiteral("Config"), QStringLiteral("k4")));
}

TEST(WindowPlacement, ClampsToTheScreen)
{
    struct {
        int left, top, expectedLeft, expectedTop;
    } cases[] = {
        {-300, 100, 0, 100},       // off the left edge
        {200, 11000, 200, 10520},  // below the bottom of a 15360 x 11520 screen
        {15000, 0, 13860, 0},      // beyond the right edge
        {13860, 10520, 13860, 10520}, // exactly at the limits: unchanged
    };
    for (const auto &c : cases) {
        const WindowPlacement p = WindowPlacement{c.left, c.top, 9000, 6000, 0}.clamped(15360, 11520);
        EXPECT_EQ(p.left, c.expectedLeft) << c.left;
        EXPECT_EQ(p.top, c.expectedTop) << c.top;
        EXPECT_EQ(p.width, 9000);
    }
}

TEST(WindowPlacement, SavesUnderTheWindowsSection)
{
    TempFolder folder;
    Settings s(folder.file(QStringLiteral("Velk.ini")));
    WindowPlacement{-300, 11000, 12000, 9000, 2}.save(s, QStringLiteral("start"), 15360, 11520);
    EXPECT_EQ(s.value(QStringLiteral("start"), QStringLiteral("Left"), {}), QStringLiteral("0"));
    EXPECT_EQ(s.value(QStringLiteral("start"), QStringLiteral("Top"), {}), QStringLiteral("10520"));
    EXPECT_EQ(s.value(QStringLiteral("start"), QStringLiteral("Width"), {}), QStringLiteral("12000"));
    EXPECT_EQ(s.value(QStringLiteral("start"), QStringLiteral("WindowState"), {}), QStringLiteral("2"));
}

TEST(Settings, TheFileIsReadableByItsOwnerOnly)
{
    TempFolder folder;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // A new file, also in a folder that does not exist yet, and after it is rewritten.
    const QString ini = folder.file(QStringLiteral("sub/Velk.ini"));
    {
        Settings s(ini);
        s.setValue(QStringLiteral("pw"), QStringLiteral("p1"), QStringLiteral("x"));
        EXPECT_EQ(QFile::permissions(ini) & (ownerOnly | others), ownerOnly);
        s.setValue(QStringLiteral("pw"), QStringLiteral("p2"), QStringLiteral("y"));
        EXPECT_EQ(QFile::permissions(ini) & (ownerOnly | others), ownerOnly);
    }
    // An older file that others could read is closed to them when opened.
    const QString old = folder.file(QStringLiteral("old.ini"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[pw]\np1=vecchia\n");
    }
    ASSERT_TRUE(QFile::setPermissions(old, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Settings s(old);
    EXPECT_EQ(QFile::permissions(old) & (ownerOnly | others), ownerOnly);
    EXPECT_EQ(s.value(QStringLiteral("pw"), QStringLiteral("p1")), QStringLiteral("vecchia"));
}
