#include "CommandOptions.h"

#include <gtest/gtest.h>

TEST(CommandOptions, ValuesFlagsAndOtherWords)
{
    const QStringList valued = {QStringLiteral("--min"), QStringLiteral("--max")};
    const QStringList flags = {QStringLiteral("--json")};
    QString error;
    const std::optional<CommandOptions> read =
        readCommandOptions({QStringLiteral("--min"), QStringLiteral("2"), QStringLiteral("--max=3,5"),
                            QStringLiteral("--json"), QStringLiteral("-"), QStringLiteral("rilievi.txt")},
                           valued, flags, true, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->value(QStringLiteral("--min")), QStringLiteral("2"));
    EXPECT_EQ(read->value(QStringLiteral("--max")), QStringLiteral("3,5"));
    EXPECT_TRUE(read->flags.contains(QStringLiteral("--json")));
    EXPECT_EQ(read->positional, QStringList({QStringLiteral("-"), QStringLiteral("rilievi.txt")}));

    const struct {
        QStringList args;
        bool positional;
        const char *error;
    } refused[] = {
        {{QStringLiteral("--min")}, true, "manca il valore di --min"},
        {{QStringLiteral("--min=1"), QStringLiteral("--min"), QStringLiteral("2")},
         true,
         "opzione ripetuta: --min"},
        {{QStringLiteral("--json"), QStringLiteral("--json")}, true, "opzione ripetuta: --json"},
        {{QStringLiteral("--json=1")}, true, "l'opzione --json non vuole un valore"},
        {{QStringLiteral("--mini"), QStringLiteral("2")}, true, "opzione sconosciuta: --mini"},
        {{QStringLiteral("file.txt")}, false, "opzione sconosciuta: file.txt"},
    };
    for (const auto &c : refused) {
        error.clear();
        EXPECT_FALSE(readCommandOptions(c.args, valued, flags, c.positional, &error)) << c.error;
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}
