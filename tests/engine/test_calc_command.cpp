#include "CalcCommand.h"
#include "QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct CommandRun {
    int status = -1;
    QString out;
    QString err;
};

CommandRun calc(const QString &commandLine)
{
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = runCalcCommand(commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts), out, err);
    return r;
}

const QString doneWhen =
    QStringLiteral("--drug warfarin --dose 35 --prev 2.4 --last 3.8 --target 2.5 --today 2026-03-02");

TEST(CalcCommand, PrintsAPlanADoctorCanRead)
{
    const CommandRun r = calc(doneWhen);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("L'ultimo INR è fuori dal range desiderato")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("nuova dose > 31,25 (-3,75 mg)")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("lunedì 2 marzo[ ]  \tsospendere\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("prossimo controllo: ")));
    EXPECT_FALSE(r.out.contains(QLatin1Char('\r')));
}

TEST(CalcCommand, JsonCarriesTheWholeCalculation)
{
    const CommandRun r = calc(doneWhen + QStringLiteral(" --json"));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    for (const char *key :
         {"variation",        "new_dose",        "current_dose",   "previous_inr",   "last_inr",
          "target_inr",       "range_min",       "range_max",      "min_variation",  "in_range",
          "favourable_trend", "stability",       "stability_text", "unchanged",      "vitk_alert",
          "very_high_inr",    "suspension_days", "vitk_code",      "table_selector", "interval_days",
          "extra_days",       "calendar_days",   "start_date",     "next_control",   "explanation",
          "schedule",         "report_text"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    EXPECT_EQ(o[QStringLiteral("variation")].toDouble(), -3.75);
    EXPECT_EQ(o[QStringLiteral("new_dose")].toDouble(), 31.25);
    EXPECT_EQ(o[QStringLiteral("previous_inr")].toDouble(), 2.4); // shortest form of the single value
    EXPECT_EQ(o[QStringLiteral("table_selector")].toString(), QStringLiteral("VH"));
    EXPECT_EQ(o[QStringLiteral("stability_text")].toString(), QStringLiteral("instabile"));
    EXPECT_EQ(o[QStringLiteral("start_date")].toString(), QStringLiteral("2026-03-02"));
    // unstable and out of range: 4 days, a Friday; the window's proposal is accepted
    EXPECT_EQ(o[QStringLiteral("next_control")].toString(), QStringLiteral("2026-03-06"));
    const QJsonArray schedule = o[QStringLiteral("schedule")].toArray();
    EXPECT_EQ(schedule.size(), o[QStringLiteral("calendar_days")].toInt());
    EXPECT_EQ(schedule.first().toObject()[QStringLiteral("text")].toString(), QStringLiteral("sospendere"));
    EXPECT_EQ(schedule.first().toObject()[QStringLiteral("date")].toString(), QStringLiteral("2026-03-02"));
}

TEST(CalcCommand, AnswersTheWindowsAsAsked)
{
    struct Case {
        const char *args;
        const char *key;
        QJsonValue expected;
    };
    const Case cases[] = {
        {"--drug warfarin --dose 35 --last 6 --bleeding 3", "vitk_code", QStringLiteral("A3")},
        {"--drug warfarin --dose 35 --last 9.5 --bleeding 2", "vitk_code", QStringLiteral("B2")},
        {"--drug warfarin --dose 35 --last 2.5", "previous_inr", 2.5},
        {"--drug warfarin --dose 35 --last 3.5 --min 3 --max 4 --target 3.5", "range_min", 3},
        {"--drug warfarin --dose 35 --last 3.5 --min 3 --max 4 --target 3.5", "in_range", true},
        {"--drug warfarin --dose 35 --last 2.5 --extra-days 3", "calendar_days", 31},
        {"--drug warfarin --dose 8.75 --last 2.5 --prev 2.5 --no-quarters", "table_selector",
         QStringLiteral("S")},
        {"--drug acenocoumarol --dose 6 --last 2.5 --prev 2.5", "table_selector", QStringLiteral("AL")},
    };
    for (const Case &c : cases) {
        const CommandRun r = calc(QString::fromLatin1(c.args) + QStringLiteral(" --today 2026-03-02 --json"));
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(o[QLatin1String(c.key)], c.expected) << c.args;
    }
}

TEST(CalcCommand, QuarterQuestionFollowsTheCommandLine)
{
    // 12.5 mg/week, INR well up: the new dose is 10 or less, without quarters.
    const QString args = QStringLiteral(
        "--drug warfarin --dose 12.5 --prev 4 --last 4 --no-quarters --today 2026-03-02 --json");
    const QJsonObject refused = QJsonDocument::fromJson(calc(args).out.toUtf8()).object();
    EXPECT_TRUE(refused[QStringLiteral("table_selector")].toString().endsWith(QLatin1Char('Q')));
    const QJsonObject allowed =
        QJsonDocument::fromJson(calc(args + QStringLiteral(" --allow-quarters")).out.toUtf8()).object();
    EXPECT_FALSE(allowed[QStringLiteral("table_selector")].toString().endsWith(QLatin1Char('Q')));
}

TEST(CalcCommand, InvalidInputIsStatusTwoWithTheItalianMessage)
{
    struct Case {
        const char *args;
        const char *message;
    };
    const Case cases[] = {
        {"--drug warfarin --dose 35", "ultimo valore INR assente o fuori range"},
        {"--drug warfarin --dose 141 --last 2.5",
         "dato dose settimanale corrente di farmaco assente o fuori range"},
        {"--drug warfarin --dose 35 --last 2.5 --target 5", "target INR  (5 )  fuori dal range previsto"},
        {"--drug warfarin --dose 35 --last 2.5 --frobnicate", "opzione sconosciuta: --frobnicate"},
        {"--dose 35 --last 2.5", "--drug deve essere warfarin o acenocoumarol"},
        {"--drug warfarin --dose 35 --last 2.5 --min 2", "--min e --max vanno indicati insieme"},
        {"--drug warfarin --dose 35 --last 2.5 --today 2026-02-30", "--today deve essere una data"},
    };
    for (const Case &c : cases) {
        const CommandRun r = calc(QString::fromLatin1(c.args));
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.args << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args;
    }
}

// Nonsense that the calculation would otherwise take (reading it as 0, or answering its own
// question with "go on"): refused before anything is computed.
TEST(CalcCommand, NonsenseIsRefusedWithStatusTwoBeforeAnyPlan)
{
    struct Case {
        const char *extra;
        const char *message;
    };
    const Case cases[] = {
        {"--age -30", "--age deve essere un numero di anni tra 1 e 120 (senza --age si usa 50)"},
        {"--age 0", "--age deve essere un numero di anni tra 1 e 120"},
        {"--age 121", "--age deve essere un numero di anni tra 1 e 120"},
        {"--age settanta", "--age deve essere un numero di anni"},
        {"--age=", "--age deve essere un numero di anni"},
        {"--age 7O", "--age deve essere un numero di anni"},
        {"--prev 25", "--prev deve essere un numero: l'INR precedente, fino a 20 (0: sconosciuto)"},
        {"--prev -1", "--prev deve essere un numero: l'INR precedente"},
        {"--prev due", "--prev deve essere un numero"},
        {"--last 2.5x", "--last deve essere un numero: l'ultimo INR"},
        {"--dose 35mg", "--dose deve essere un numero: la dose settimanale in mg"},
        {"--target abc", "--target deve essere un numero: l'INR da raggiungere"},
        {"--min 3.5 --max 2", "--min deve essere minore di --max"},
        {"--min 3 --max 3", "--min deve essere minore di --max"},
        {"--min 0 --max 3", "--min deve essere un numero: il limite inferiore dell'INR"},
        {"--min 2 --max 30", "--max deve essere un numero: il limite superiore dell'INR"},
        {"--stored-dose 500", "--stored-dose deve essere un numero: la dose settimanale in mg, da 0 a 140"},
        {"--today 2026-03-02T10:00", "--today deve essere una data AAAA-MM-GG"},
        {"--today 2026-03-02xyz", "--today deve essere una data AAAA-MM-GG"},
        {"--today 2026-3-2", "--today deve essere una data AAAA-MM-GG"},
        {"--age 60 --age 70", "opzione ripetuta: --age"},
        {"--last 3 --last=3.5", "opzione ripetuta: --last"},
        {"--json --json", "opzione ripetuta: --json"},
        {"--json=1", "l'opzione --json non vuole un valore"},
        {"--drug acenocoumarol", "opzione ripetuta: --drug"},
        {"--dosi 35", "opzione sconosciuta: --dosi"},
        {"35", "opzione sconosciuta: 35"},
    };
    for (const Case &c : cases) {
        // The case's own dose or INR in place of the usual ones.
        const QString extra = QString::fromUtf8(c.extra);
        QString args = QStringLiteral("--drug warfarin ");
        if (!extra.contains(QStringLiteral("--dose")))
            args += QStringLiteral("--dose 35 ");
        if (!extra.contains(QStringLiteral("--last")))
            args += QStringLiteral("--last 2.5 ");
        const CommandRun r = calc(args + extra);
        EXPECT_EQ(r.status, 2) << c.extra;
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("velk-cli calc: ") + QString::fromUtf8(c.message)))
            << c.extra << "\n"
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.extra;
    }
    // What stays accepted: an absent age (50, as the check's "go on" says), an unknown
    // previous INR, ages the check only questions, a range with its target.
    for (const char *fine : {"", "--prev 0", "--age 5", "--age 110", "--age 45.5",
                             "--min 2 --max 3 --target 2.5", "--today=2026-03-02"}) {
        const CommandRun r =
            calc(QStringLiteral("--drug warfarin --dose 35 --last 2.5 ") + QString::fromLatin1(fine));
        EXPECT_EQ(r.status, 0) << fine << "\n" << r.err.toStdString();
    }
}

TEST(CalcCommand, MissingServiceDatabaseIsAFailure)
{
    const CommandRun r = calc(doneWhen + QStringLiteral(" --service /nonexistent/service.db"));
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

} // namespace

namespace {

TEST(CalcCommand, TheReportHasTheMilligramColumnOfThePracticesSettings)
{
    // The factory print settings ask for the column, as the program shows it.
    const CommandRun r = calc(doneWhen);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("| calendario\tposologia\tdose in mg |"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("comp\\.\\t\\[[0-9.]+ mg\\]\n"))))
        << r.out.toStdString();
}

} // namespace
