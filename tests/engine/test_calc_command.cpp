#include "CalcCommand.h"
#include "CommandRun.h"
#include "DistributionTables.h"
#include "QtPrinters.h"
#include "ServiceDb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

CommandRun calc(const QString &commandLine)
{
    return runCommand(runCalcCommand, commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts));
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

// The day codes of a printed schedule, separated by blanks.
QString codes(const QJsonArray &schedule)
{
    QStringList all;
    for (const QJsonValue &day : schedule)
        all << day.toObject()[QStringLiteral("code")].toString();
    return all.join(QLatin1Char(' '));
}

// The longest run of days the codes leave without the drug.
int longestSkippedRun(const QString &codes)
{
    int best = 0;
    int run = 0;
    for (const QString &code : codes.split(QLatin1Char(' '))) {
        run = code == QLatin1String("n") || code == QLatin1String("0") ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The three calendars a review found telling a patient to skip the drug for days on end
// after a modestly high INR (today a Monday; one suspension day asked by the INR), as
// they were printed and as they are now. The new weekly doses leave some days empty
// (three halves of warfarin a week at 7.5 mg, for example), but never side by side
// beyond what the dose needs.
TEST(CalcCommand, AModestlyHighInrSkipsOnlyTheDaysItAsksFor)
{
    struct Case {
        const char *args;
        double newDose;
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"--drug warfarin --dose 10 --prev 2.5 --last 3.6", 7.5,
         "n n n n n q m", // Monday to Friday without warfarin
         "n q n n m n n"},
        {"--drug acenocoumarol --dose 10 --prev 2.5 --last 3.7", 8,
         "0 0 0 0 1 1 3", // four days without acenocoumarol
         "0 1 0 1 0 3 0"},
        {"--drug warfarin --dose 6.25 --prev 2.5 --last 3.6", 5,
         "n n n n n n q", // six days
         "n q n n n r n"},
    };
    for (const Case &c : cases) {
        const CommandRun r = calc(QString::fromLatin1(c.args) +
                                  QStringLiteral(" --min 2 --max 3 --age 80 --today 2026-03-02 --json"));
        ASSERT_EQ(r.status, 0) << c.args << r.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray schedule = o[QStringLiteral("schedule")].toArray();
        EXPECT_EQ(o[QStringLiteral("new_dose")].toDouble(), c.newDose) << c.args;
        EXPECT_EQ(o[QStringLiteral("suspension_days")].toInt(), 1) << c.args;
        EXPECT_EQ(codes(schedule), QString::fromLatin1(c.after)) << c.args;
        EXPECT_LT(longestSkippedRun(QString::fromLatin1(c.after)), longestSkippedRun(QString::fromLatin1(c.before)))
            << c.args;
    }
}

// Printed calendars over the doses a practice sees, at high and low INRs: no run of days
// without the drug longer than the INR's suspension days, or than the new weekly dose
// needs when it cannot fill every day.
TEST(CalcCommand, NoScheduleSkipsMoreDaysInARowThanTheInrOrTheDoseCallsFor)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("service.db"));
    QString error;
    auto service = ServiceDb::create(path, &error);
    ASSERT_TRUE(service) << error.toStdString();
    SqlDistributionTables tables(service->db());

    struct Drug {
        const char *name;
        double from, to, step;
    };
    const Drug drugs[] = {{"warfarin", 5, 25, 1.25}, {"acenocoumarol", 6, 20, 1}};
    int runs = 0;
    for (const Drug &drug : drugs) {
        const bool warfarin = QLatin1String(drug.name) == QLatin1String("warfarin");
        for (double dose = drug.from; dose <= drug.to + 1e-9; dose += drug.step) {
            for (const char *last : {"3.6", "4.2", "5.5", "1.5", "1.7"}) {
                for (const char *prev : {"2.2", "2.5"}) {
                    const QString args = QStringLiteral("--drug %1 --dose %2 --prev %3 --last %4 --min 2 --max 3 "
                                                        "--age 80 --today 2026-03-02 --json --service %5")
                                             .arg(QLatin1String(drug.name))
                                             .arg(dose)
                                             .arg(QLatin1String(prev), QLatin1String(last), path);
                    const CommandRun r = calc(args);
                    ASSERT_EQ(r.status, 0) << args.toStdString() << r.err.toStdString();
                    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
                    const double newDose = o[QStringLiteral("new_dose")].toDouble();
                    const QString standard = warfarin          ? QStringLiteral("tb_w5_stand")
                                             : newDose <= 7.0 ? QStringLiteral("ace_low_dose")
                                                              : QStringLiteral("tavola_ace_standard");
                    const std::optional<DistributionRow> row = tables.firstAtLeast(standard, newDose);
                    ASSERT_TRUE(row) << args.toStdString();
                    const QStringList even = row->days.mid(7, 7);
                    const int empty = int(even.count(QStringLiteral("n")) + even.count(QStringLiteral("0")));
                    const int doseNeeds = empty >= 7 ? 7 : 6 / (7 - empty);
                    const int allowed = std::max(o[QStringLiteral("suspension_days")].toInt(), doseNeeds);
                    const QJsonArray schedule = o[QStringLiteral("schedule")].toArray();
                    EXPECT_LE(longestSkippedRun(codes(schedule)), allowed)
                        << args.toStdString() << "\n  printed " << codes(schedule).toStdString();
                    ++runs;
                }
            }
        }
    }
    EXPECT_EQ(runs, (17 + 15) * 5 * 2);
}

} // namespace
