#include "DateFormat.h"
#include "EngineFixture.h"
#include "ServiceDb.h"
#include "TabletCode.h"

#include <gtest/gtest.h>

namespace {

class DistributionTest : public EngineTest {
protected:
    // A calculation already through the driver: warfarin 35 -> 35, range 2-3.
    void prepare(float last, bool inRange, int stability, float previous = 0)
    {
        state.drug = DrugKind::Warfarin;
        state.target_inr = 2.5f;
        state.range_min = 2.0f;
        state.range_max = 3.0f;
        state.last_inr = last;
        state.previous_inr = previous > 0 ? previous : last;
        state.in_range = inRange;
        state.stability = stability;
        state.current_dose = 35;
        state.new_dose = 35;
        state.min_variation = 1.25f;
    }

    QStringList rowDays(const QString &table, float dose)
    {
        return tables.firstAtLeast(table, dose).value().days;
    }
};

TEST_F(DistributionTest, TableSelectorAndControlInterval)
{
    struct Case {
        const char *what;
        bool inRange;
        int stability;
        float previous;
        float last;
        bool minimise;
        bool favourable;
        bool noQuarters;
        bool lastReadingFlag;
        const char *selector;
        int interval;
    };
    const Case cases[] = {
        {"stable in range", true, 1, 2.4f, 2.5f, false, false, false, false, "S", 28},
        {"slight variations in range", true, 2, 2.0f, 2.8f, false, false, false, false, "S", 14},
        {"unstable in range, falling", true, 3, 3.9f, 2.6f, false, false, false, false, "L", 7},
        {"unstable in range, rising", true, 3, 1.5f, 2.6f, false, false, false, false, "H", 7},
        {"unstable in range, last reading flagged", true, 3, 1.5f, 2.6f, false, false, false, true, "H", 3},
        {"stable, a little low", false, 1, 1.9f, 1.9f, false, false, false, false, "L", 14},
        {"0.3 below the range", false, 2, 1.7f, 1.7f, false, false, false, false, "VL", 7},
        {"0.3 below the range, coming up", false, 2, 1.7f, 1.7f, false, true, false, false, "L", 7},
        {"0.5 below the range, coming up", false, 2, 1.5f, 1.5f, false, true, false, false, "VL", 7},
        // 5 days from Monday is a Saturday: the control moves to Monday, 7 days.
        {"0.3 above the range", false, 3, 3.3f, 3.3f, false, false, false, false, "VH", 7},
        {"0.3 above the range, coming down", false, 3, 3.3f, 3.3f, false, true, false, false, "H", 7},
        {"well above, minimising the re-entry", false, 1, 3.5f, 3.5f, true, false, false, false, "H", 14},
        {"above, no quarters", false, 1, 3.2f, 3.2f, false, false, true, false, "HQ", 14},
        {"well below, no quarters", false, 1, 1.2f, 1.2f, false, false, true, false, "VLQ", 14},
    };
    for (const Case &c : cases) {
        state = CalcState();
        state.start_date = today;
        prepare(c.last, c.inRange, c.stability, c.previous);
        state.minimise_reentry = c.minimise;
        state.favourable_trend = c.favourable;
        state.no_quarters = c.noQuarters;
        PatientFacts patient;
        patient.last_reading_flag = c.lastReadingFlag;
        EXPECT_TRUE(engine().tr_dose(patient)) << c.what;
        EXPECT_EQ(state.table_selector, QString::fromLatin1(c.selector)) << c.what;
        EXPECT_EQ(state.interval_days, c.interval) << c.what;
    }
}

TEST_F(DistributionTest, VitaminKShortensTheInterval)
{
    struct Case {
        float last;
        bool veryHigh;
        int interval;
    };
    for (const Case &c : {Case{6, false, 2}, Case{9.5f, true, 1}}) {
        prepare(c.last, false, 1);
        state.vitk_alert = true;
        state.very_high_inr = c.veryHigh;
        engine().tr_dose({});
        EXPECT_EQ(state.interval_days, c.interval);
        EXPECT_EQ(state.calendar_days, c.interval) << "no 7-day minimum with vitamin K";
    }
}

TEST_F(DistributionTest, HighInrStartsWithASuspensionDay)
{
    // INR 3.8 on a range of 2 to 3, not coming down: VH, one day off, then the table
    // from its first column. No bleeding-risk window, so no vitamin-K advice.
    prepare(3.8f, false, 3, 2.4f);
    state.suspension_days = 1;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.table_selector, QStringLiteral("VH"));
    const QList<ScheduleLine> &days = report().schedule;
    ASSERT_EQ(days.size(), 7);
    EXPECT_TRUE(days[0].suspension);
    EXPECT_EQ(days[0].text, QStringLiteral("sospendere"));
    EXPECT_EQ(days[0].pageText, QStringLiteral("sospendere il trattamento"));
    const QStringList row = rowDays(QStringLiteral("tb_w5_vhigh"), 35);
    for (int k = 1; k < 7; ++k) {
        EXPECT_EQ(days[k].code, row[k - 1]);
        EXPECT_EQ(days[k].date, today.addDays(k));
        EXPECT_EQ(days[k].pageText, days[k].text);
        EXPECT_EQ(days[k].picture, TabletCode::warfarin(days[k].code).picture);
    }
    EXPECT_TRUE(report().body.contains(QStringLiteral("lunedì 2 marzo[ ]  \tsospendere\r")));
}

TEST_F(DistributionTest, VitaminKAdviceAndTheResumeLine)
{
    // INR 6, vitamin-K alert, moderate bleeding risk: two days of interval plus the
    // extra days, no 7-day minimum; the resume line and the control label share a line.
    AcceptingDialogs highRisk(BleedingRisk::High);
    bleedingRisk = &highRisk;
    prepare(6, false, 1);
    state.vitk_alert = true;
    state.suspension_days = 1;
    state.extra_days = 2;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.vitk_code, QStringLiteral("A2"));
    EXPECT_EQ(state.calendar_days, 4);
    const QList<ScheduleLine> &days = report().schedule;
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days[0].text, QStringLiteral("sospendere Coumadin e prendere Konakion: 2 gocce "));
    EXPECT_EQ(days[0].pageText, QStringLiteral("sospendere il trattamento e prendere Konakion: 2 gocce"))
        << "the printed page keeps the vitamin-K advice";
    EXPECT_EQ(days[1].code, rowDays(QStringLiteral("tb_w5_vhigh"), 35)[0]);
    EXPECT_EQ(state.next_control, today.addDays(2));
    EXPECT_TRUE(report().body.contains(QStringLiteral(
        "\r\rLa ripresa della terapia verrà confermata DOPO la lettura del controllo fissato per: "
        "prossimo controllo: mercoledì 4 marzo\r\n")))
        << report().body.toStdString();

    // The same INR while minimising the re-entry: the plain high table, and the advice
    // all the same.
    state = CalcState();
    state.start_date = today;
    prepare(6, false, 1);
    state.vitk_alert = true;
    state.suspension_days = 1;
    state.minimise_reentry = true;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.table_selector, QStringLiteral("H"));
    EXPECT_EQ(report().schedule[0].text, QStringLiteral("sospendere Coumadin e prendere Konakion: 2 gocce "));
    EXPECT_TRUE(report().body.contains(QStringLiteral("La ripresa")));
}

TEST_F(DistributionTest, InrOfNineSuspendsTwoDaysAndNothingMore)
{
    prepare(9, false, 1);
    state.vitk_alert = state.very_high_inr = true;
    state.suspension_days = 2;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.vitk_code, QStringLiteral("A1"));
    const QList<ScheduleLine> &days = report().schedule;
    ASSERT_EQ(days.size(), 2);
    EXPECT_TRUE(days[0].suspension && days[1].suspension);
    EXPECT_EQ(days[1].date, today.addDays(1));
}

TEST_F(DistributionTest, ADayWithoutTabletsShowsNoPicture)
{
    // Day 2 holds a code the tablets do not know: no picture, not day 1's tablets.
    QString csv = QStringLiteral("dose");
    QString row = QStringLiteral("\n35");
    for (int k = 1; k <= 63; ++k) {
        csv += QStringLiteral(",g%1").arg(k);
        row += k == 2 ? QStringLiteral(",x") : QStringLiteral(",u");
    }
    ASSERT_TRUE(tables.addTable(QStringLiteral("tb_w5_stand"), csv + row));
    prepare(2.5f, true, 1);
    ASSERT_TRUE(engine().tr_dose({}));
    const QList<ScheduleLine> &days = report().schedule;
    ASSERT_GE(days.size(), 3);
    EXPECT_EQ(days[0].picture, QStringLiteral("1c.gif"));
    EXPECT_EQ(days[1].picture, QString());
    EXPECT_EQ(days[2].picture, QStringLiteral("1c.gif"));
}

TEST_F(DistributionTest, UnchangedDoseWithoutQuartersUsesTheStandardTable)
{
    prepare(2.6f, true, 1);
    state.no_quarters = true;
    state.unchanged = true;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.table_selector, QStringLiteral("S"));
    EXPECT_EQ(report().tableName, QStringLiteral("tb_w5_stand"));
}

TEST_F(DistributionTest, ScheduleLengthIsCappedAtNineWeeks)
{
    config.intervals[0] = 60;
    prepare(2.5f, true, 1);
    state.extra_days = 4; // 64 days would not fit
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.calendar_days, 60);
    EXPECT_EQ(report().schedule.size(), 60);

    state.extra_days = 3;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(report().schedule.size(), 63);
}

TEST_F(DistributionTest, ControlDateWithoutItsWindowIsTheDayTheScheduleWasBuiltFor)
{
    prepare(2.5f, true, 1);
    state.extra_days = 3;
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(state.next_control, today.addDays(28)) << "the extra days run past the control, not before it";
    EXPECT_EQ(report().schedule.size(), 31);
}

TEST_F(DistributionTest, TheNewDoseGoesToTheTablesAtOneDecimal)
{
    // 33.2 less a quarter tablet a day is 31.95: at one decimal 32.0, which the quarter
    // rounding takes to 32.5 (31.95 itself would give 31.25).
    struct Case {
        float current;
        float variation;
        float given;
    };
    const Case cases[] = {{33.2f, -1.25f, 32.5f}, {35.0f, -1.25f, 33.75f}, {30.0f, 1.25f, 31.25f}};
    for (const Case &c : cases) {
        prepare(1.8f, false, 1);
        state.current_dose = c.current;
        state.new_dose = c.current + c.variation;
        ASSERT_TRUE(engine().tr_dose({}));
        EXPECT_FLOAT_EQ(state.new_dose, c.given) << c.current << " " << c.variation;
    }
}

TEST_F(DistributionTest, NoTableRowEndsTheCalculation)
{
    prepare(2.5f, true, 1);
    state.new_dose = 145;
    EXPECT_FALSE(engine().tr_dose({}));
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("nd"));
    EXPECT_FALSE(report().ready);
    EXPECT_TRUE(report().body.isEmpty());
}

TEST_F(DistributionTest, OutOfLimitDoseIsWarnedAndStillDistributed)
{
    prepare(2.5f, true, 1);
    state.new_dose = 0.5f; // rounds to 0, below the minimum step
    EXPECT_TRUE(engine().tr_dose({}));
    EXPECT_EQ(
        prompter.texts().first(),
        QStringLiteral(
            "dose farmaco oltre le possibilità di gestione di Velk - Valutare con attenzione il referto"));
    for (const ScheduleLine &d : report().schedule)
        EXPECT_EQ(d.text, QStringLiteral("sospendere"));
}

TEST_F(DistributionTest, AcenocoumarolTablesAndWords)
{
    struct Case {
        const char *what;
        float dose;
        bool fourMgOnly;
        bool noQuarters;
        const char *selector;
        const char *table;
        const char *text; // the text of a day whose code is `code`
        const char *code;
    };
    const Case cases[] = {
        {"low dose", 3.5f, false, false, "AL", "ace_low_dose", "mezza comp. da 1 mg", "m"},
        {"quarters", 20, false, false, "S", "tavola_ace_standard", "mezza comp. da 4 mg", "2"},
        {"4 mg only", 20, true, false, "S", "tavola_ace_standard", "mezza comp. da 4 mg", "2"},
        {"1 mg tablets", 20, false, true, "S", "tavola_ace_standard", "due comp. da 1 mg", "2"},
    };
    for (const Case &c : cases) {
        state = CalcState();
        state.start_date = today;
        prepare(2.5f, true, 1);
        state.drug = DrugKind::Acenocoumarol;
        state.min_variation = 1;
        state.new_dose = state.current_dose = c.dose;
        state.no_quarters = c.noQuarters;
        PatientFacts patient;
        patient.four_mg_only = c.fourMgOnly;
        ASSERT_TRUE(engine().tr_dose(patient)) << c.what;
        EXPECT_EQ(state.table_selector, QString::fromLatin1(c.selector)) << c.what;
        EXPECT_EQ(report().tableName, QString::fromLatin1(c.table)) << c.what;
        bool seen = false;
        for (const ScheduleLine &d : report().schedule)
            if (d.code == QLatin1String(c.code)) {
                EXPECT_EQ(d.text, QString::fromUtf8(c.text)) << c.what;
                seen = true;
            }
        EXPECT_TRUE(seen) << c.what;
    }
}

TEST_F(DistributionTest, ReportWordForWord)
{
    const char *const texts[7] = {
        "Ambulatorio di prova", "Dose invariata", "Dose corretta", "Dose modificata",
        "Arrivederci",          "Buona giornata", "Esito"};
    for (int i = 0; i < 7; ++i)
        config.messages[i] = {QString::fromUtf8(texts[i]), true};
    config.summaryLine = true;
    CalcInputs in =
        inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8"), QStringLiteral("72"));
    in.name = QStringLiteral("Rossi Maria");
    in.patient.sex = QStringLiteral("F");
    const BrainOutcome out = engine().brain(in);
    ASSERT_TRUE(out.report_ready);

    const QStringList row = rowDays(QStringLiteral("tb_w5_vhigh"), 31.25f);
    EXPECT_EQ(row.mid(0, 6).join(QLatin1Char(' ')), QStringLiteral("m m r u u uq"));
    const QString expected = QStringLiteral("Ambulatorio di prova\r\n"
                                            "Sig.ra ROSSI MARIA   farmaco: COUMADIN® \r"
                                            "Esito: \r\n"
                                            "Dose modificata\r\n"
                                            "| calendario\tposologia |\r"
                                            "lunedì 2 marzo[ ]  \tsospendere\r"
                                            "martedì 3 marzo[ ]  \tmezza comp.\r"
                                            "mercoledì 4 marzo[ ]  \tmezza comp.\r"
                                            "giovedì 5 marzo[ ]  \ttre quarti  di comp.\r"
                                            "venerdì 6 marzo[ ]  \tuna comp.\r"
                                            "sabato 7 marzo[ ]  \tuna comp.\r"
                                            "domenica 8 marzo[ ]  \tuna comp. e un quarto\r"
                                            "prossimo controllo: lunedì 9 marzo\r\n"
                                            "data: 2-3-2026\r\n"
                                            "il medico _______________________ Dott. Rossi\r\r"
                                            "Buona giornata. Arrivederci\r\r\n"
                                            "prec. INR : [2,4]  ultimo: [3,8] target: [2,5] dose precedente "
                                            ": [35,]  nuova : [31,25] (var. -3,75 mg)\r\n");
    EXPECT_EQ(report().text().toStdString(), expected.toStdString());
    EXPECT_EQ(out.status_line, QStringLiteral("nuova dose > 31,25 (-3,75 mg)"));
    EXPECT_FLOAT_EQ(state.new_dose, 31.25f);
}

TEST_F(DistributionTest, DoseColumnAndSeparators)
{
    config.layout.doseColumn = true;
    config.layout.separatorLine = true;
    config.layout.separatorLength = 5;
    prepare(2.5f, true, 1);
    ASSERT_TRUE(engine().tr_dose({}));
    EXPECT_TRUE(report().body.contains(QStringLiteral("| calendario\tposologia\tdose in mg |\r")));
    EXPECT_TRUE(report().body.contains(QStringLiteral("lunedì 2 marzo[ ]  \tuna comp.\t[5 mg]\r-----\r")))
        << report().body.toStdString();
}

TEST_F(DistributionTest, CalculationOverTheFactoryServiceDatabase)
{
    QString error;
    auto service = ServiceDb::create(QStringLiteral(":memory:"), &error);
    ASSERT_TRUE(service) << error.toStdString();
    DoseModel dbModel;
    ASSERT_TRUE(dbModel.carica_modello(service->db(), &error)) << error.toStdString();
    const EngineConfig dbConfig = EngineConfig::fromServiceDb(*service, QStringLiteral("Dott. Bianchi"));
    SqlDistributionTables dbTables(service->db());
    CalcState s;
    s.start_date = today;
    DoseEngine e(s, dbModel, dbConfig, EngineServices{&prompter, &dbTables, &clock, nullptr, nullptr},
                 dialogs.all());
    const BrainOutcome out = e.brain(
        inputs(QStringLiteral("35"), QStringLiteral("2,4"), QStringLiteral("3,8"), QStringLiteral("72")));
    ASSERT_TRUE(out.report_ready);
    EXPECT_FLOAT_EQ(s.variation, -3.75f); // offered rounded, accepted
    EXPECT_FLOAT_EQ(s.new_dose, 31.25f);
    EXPECT_EQ(e.report().tableName, QStringLiteral("tb_w5_vhigh"));
    // the rows read through SQL are the factory rows
    const QStringList viaSql = dbTables.firstAtLeast(QStringLiteral("tb_w5_vhigh"), 31.25).value().days;
    EXPECT_EQ(viaSql, rowDays(QStringLiteral("tb_w5_vhigh"), 31.25f));
    EXPECT_EQ(viaSql.size(), 63);
    EXPECT_TRUE(
        e.report().text().contains(QStringLiteral("il medico _______________________ Dott. Bianchi")));
}

} // namespace
