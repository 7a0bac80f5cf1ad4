// The protected suspension for surgery: entry checks, the analysis with its warnings,
// the units of a product, the plan of the eight days, the restart doses and the reading
// stored with the plan.

#include "HeparinProduct.h"
#include "ProtocolFixture.h"
#include "ReadingSaver.h"
#include "SurgeryAnalysis.h"
#include "SurgeryEntry.h"
#include "SurgeryPlan.h"
#include "SurgeryReading.h"
#include "SurgeryRestart.h"
#include "TabletCode.h"

namespace {

const QString kCRLF = QStringLiteral("\r\n");

AnalysisInputs analysisInputs(ThromboticRisk risk, int units, int age = 60)
{
    AnalysisInputs in;
    in.risk = risk;
    in.weightText = QStringLiteral("80");
    in.heightText = QStringLiteral("1,75");
    in.male = true;
    in.ageYears = age;
    in.productChosen = true;
    in.units = units;
    return in;
}

bool asked(const ScriptedPrompter &p, const QString &start)
{
    for (const PromptMessage &m : p.messages())
        if (m.text.startsWith(start))
            return true;
    return false;
}

} // namespace

TEST(SurgeryEntryTest, OnlyAnArchivedPatientWithCredibleInrAndAge)
{
    const struct {
        bool loaded;
        const char *inr, *age, *refusal;
    } cases[] = {
        {false, "2,5", "60",
         "funzione disponibile solo per pazienti in archivio e con un valore INR di riferimento"},
        {true, "", "60", "valore INR inattendibile o fuori range"},
        {true, "0", "60", "valore INR inattendibile o fuori range"},
        {true, "-1", "60", "valore INR inattendibile o fuori range"},
        {true, "20,1", "60", "valore INR inattendibile o fuori range"},
        {true, "20", "60", ""},
        {true, "2,5", "17", "valore età inattendibile o fuori range"},
        {true, "2,5", "106", "valore età inattendibile o fuori range"},
        {true, "2,5", "18", ""},
        {true, "2.5", "105", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.inr) + " " + c.age);
        const SurgeryEntry e =
            SurgeryEntry::check(c.loaded, QString::fromLatin1(c.inr), QString::fromLatin1(c.age));
        EXPECT_EQ(e.ok, *c.refusal == 0);
        EXPECT_EQ(e.refusal, QString::fromUtf8(c.refusal));
    }
}

TEST(SurgeryUnitsTest, TheUnitsOfAProductName)
{
    const struct {
        const char *name;
        int units;
    } cases[] = {
        {"FRAXIPARINA 2850 UI 0,3 ML 10 SIRINGHE", 2850},
        {"CLEXANE 10000UI 1 ML", 10000},
        {"XYZ 10000ABC", 10000},
        {"CLEXANE 4000 UI 0,4 ML 6 SIRINGHE", 4000},
        {"IVOR 3500 UI", 3500},
        {"PRODOTTO 250 UI", 250},
        {"PRODOTTO 12 FIALE", 0},
        {"EPARINA", 0},
        {"", 0},
        {"FRAXODI 19000 UI 1 ML 10 SIRINGHE", 19000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(estrai_unita(QString::fromLatin1(c.name)), c.units) << c.name;
    HeparinProduct p{
        QStringLiteral("CLEXANE 6000 UI 0,6 ML"), QStringLiteral("Clexane 6000 UI/0,6 ml"), 53.6, {}};
    EXPECT_EQ(p.chosenText(), QStringLiteral("Clexane 6000 UI/0,6 ml 6000U"));
}

TEST(SurgeryAnalysisTest, LeanBodyMassOfTheManAndTheWoman)
{
    EXPECT_NEAR(massa_magra(true, 80, 1.75f), 88 - 128.0 * 6400 / 30625, 1e-4); // 61.25
    EXPECT_NEAR(massa_magra(false, 60, 1.60f), 43.3875, 1e-4);
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    const AnalysisOutcome out = analizza(analysisInputs(ThromboticRisk::High, 4000), prompter);
    EXPECT_TRUE(
        out.text.startsWith(QStringLiteral("Soggetto di sesso maschile dell'età di anni 60. Stima della "
                                           "massa corporea magra: 61,3 Kg\r\ncon rischio trombotico "
                                           "definito elevato\r\n")))
        << out.text.toStdString();
    AnalysisInputs woman = analysisInputs(ThromboticRisk::Low, 4000);
    woman.male = false;
    woman.weightText = QStringLiteral("60");
    woman.heightText = QStringLiteral("1.60");
    EXPECT_TRUE(analizza(woman, prompter)
                    .text.contains(QStringLiteral("di sesso femminile dell'età di anni 60. Stima "
                                                  "della massa corporea magra: 43,4 Kg")));
}

TEST(SurgeryAnalysisTest, WarningsAndQuestionsForAPackageTooWeak)
{
    const QString full =
        QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere sufficiente principio "
                       "attivo per una dose completa");
    const QString prophylactic =
        QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere "
                       "sufficiente principio attivo per una dose profilattica completa");
    const QString prophylacticQuestion =
        QStringLiteral("ATTENZIONE: la confezione prescelta non sembra contenere "
                       "sufficiente principio attivo per una dose profilattica adeguata");
    struct Case {
        const char *what;
        ThromboticRisk risk;
        int units;
        int age;
        bool line;    // the warning stands in the text
        QString asks; // the question asked ("" none)
        int doses;
    };
    const Case cases[] = {
        {"elevato 60, 4000 U: 6125 / 4000 > 1.1", ThromboticRisk::High, 4000, 60, true, full, 2},
        {"elevato 60, 6000 U: 1.02", ThromboticRisk::High, 6000, 60, false, {}, 2},
        {"elevato 60, no units: warned, never divided", ThromboticRisk::High, 0, 60, true, full, 2},
        {"elevato 75: the prophylactic dose every 12 hours", ThromboticRisk::High, 2000, 75, false, {}, 2},
        {"lieve, 2850 U", ThromboticRisk::Low, 2850, 60, true, prophylacticQuestion, 1},
        {"lieve, 4000 U", ThromboticRisk::Low, 4000, 60, false, {}, 1},
        {"lieve, no units", ThromboticRisk::Low, 0, 60, true, prophylacticQuestion, 1},
        {"moderato, 2850 U: asked, no line", ThromboticRisk::Moderate, 2850, 60, false, prophylacticQuestion,
         1},
        {"moderato, 3500 U", ThromboticRisk::Moderate, 3500, 60, false, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel}) {
            ScriptedPrompter prompter;
            if (!c.asks.isEmpty())
                prompter.answer(answer);
            const AnalysisOutcome out = analizza(analysisInputs(c.risk, c.units, c.age), prompter);
            EXPECT_EQ(prompter.pending(), 0);
            EXPECT_EQ(asked(prompter, c.asks.isEmpty() ? QStringLiteral("ATTENZIONE") : c.asks),
                      !c.asks.isEmpty());
            if (!c.asks.isEmpty() && answer == PromptAnswer::Cancel) {
                EXPECT_FALSE(out.done); // Cancel stops the analysis
                continue;
            }
            ASSERT_TRUE(out.done);
            EXPECT_EQ(out.text.contains(c.risk == ThromboticRisk::High ? full : prophylactic), c.line);
            EXPECT_EQ(out.dosesADay, c.doses);
            EXPECT_TRUE(out.text.endsWith(QStringLiteral("Premere ESEGUI per preparare il referto")));
            if (c.risk == ThromboticRisk::High && c.age < 75) {
                EXPECT_TRUE(out.text.contains(QStringLiteral("nel caso presente circa 6125 ogni 12 ore.")));
            }
            if (!c.asks.isEmpty() && c.risk == ThromboticRisk::High) {
                EXPECT_TRUE(
                    asked(prompter, full + kCRLF + QStringLiteral("Sono richieste un minimo di : 6125 U")));
            }
        }
    }
}

TEST(SurgeryAnalysisTest, WeightHeightRiskAndProductAreCheckedFirst)
{
    struct Case {
        const char *weight, *height;
        ThromboticRisk risk;
        bool product;
        const char *message; // "" accepted
        AnalysisField focus;
    };
    const auto H = ThromboticRisk::High;
    const Case cases[] = {
        {"80", "1,75", ThromboticRisk::None, true, "precisare valutazione del rischio trombotico",
         AnalysisField::Risk},
        {"", "1,75", H, true, "peso assente o non valido", AnalysisField::Weight},
        {"80", "", H, true, "altezza assente o non valida", AnalysisField::Height},
        {"29", "1,75", H, true, "peso non valido", AnalysisField::Weight},
        {"201", "1,75", H, true, "peso non valido", AnalysisField::Weight},
        {"80", "0,9", H, true, "altezza non valida: esprimere in metri", AnalysisField::Height},
        {"80", "2,3", H, true, "altezza non valida: esprimere in metri", AnalysisField::Height},
        {"80", "175", H, true, "altezza non valida: esprimere in metri", AnalysisField::Height},
        {"80", "1,75", H, false, "nessun farmaco indicato!", AnalysisField::Product},
        {"30", "1", H, true, "", AnalysisField::None},
        {"200", "2,2", H, true, "", AnalysisField::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weight) + " " + c.height);
        ScriptedPrompter prompter;
        prompter.setDefaultAnswer(PromptAnswer::Ok);
        AnalysisInputs in = analysisInputs(c.risk, 6000);
        in.weightText = QString::fromLatin1(c.weight);
        in.heightText = QString::fromLatin1(c.height);
        in.productChosen = c.product;
        const AnalysisOutcome out = analizza(in, prompter);
        EXPECT_EQ(out.done, *c.message == 0);
        EXPECT_EQ(out.focus, c.focus);
        if (*c.message) {
            EXPECT_EQ(prompter.texts().value(0), QString::fromLatin1(c.message));
        }
    }
}

TEST(SurgeryPlanTest, TheControlTestLeavesTheWeekend)
{
    const struct {
        QDate surgery, control;
    } cases[] = {
        {QDate(2026, 3, 12), QDate(2026, 3, 16)}, // Thursday: Saturday moves to Monday (S + 4)
        {QDate(2026, 3, 13), QDate(2026, 3, 16)}, // Friday: Sunday moves to Monday (S + 3)
        {QDate(2026, 3, 11), QDate(2026, 3, 13)}, // Wednesday: Friday (S + 2)
        {QDate(2026, 3, 16), QDate(2026, 3, 18)}, // Monday
    };
    for (const auto &c : cases)
        EXPECT_EQ(SurgeryPlan::controlTest(c.surgery), c.control) << c.surgery.toString().toStdString();
    EXPECT_EQ(SurgeryPlan::earliestSurgery(QDate(2026, 3, 2)), QDate(2026, 3, 8));
}

struct SurgeryPlanPageTest : ProtocolTest {
    SurgeryPlanInputs inputs()
    {
        SurgeryPlanInputs in;
        in.today = today;
        in.surgery = QDate(2026, 3, 12); // Thursday
        in.product = QStringLiteral("Clexane 6000 UI/0,6 ml <enox> 6000U");
        in.dosesADay = 2;
        in.schedule = QStringLiteral("ogni 12 ore");
        in.restart = {QStringLiteral("una comp. e mezzo"), QStringLiteral("una comp."),
                      QStringLiteral("una comp.")};
        in.separatorLength = 10;
        return in;
    }
};

TEST_F(SurgeryPlanPageTest, TheEightDaysInOrderInTheTextAndOnThePage)
{
    const SurgeryPlan plan = SurgeryPlan::compila_referto(inputs(), page());
    const QString H = QStringLiteral("1 iniezione di : Clexane 6000 UI/0,6 ml <enox> 6000U ogni 12 ore");
    const QString dashes(10, QLatin1Char('-'));
    const QString expected =
        QStringLiteral("In previsione dell'intervento fissato per giovedì 12 marzo\r") +
        QStringLiteral("sarà necessario, per il trattamento anticoagulante, attenersi alle seguenti "
                       "istruzioni:\r\n\r\n") +
        QStringLiteral("domenica 8 marzo[ ]  \tsospendere Coumadin\r\n") + dashes + kCRLF +
        QStringLiteral("lunedì 9 marzo[ ]  \tsospendere Coumadin\r\n") + dashes + kCRLF +
        QStringLiteral("martedì 10 marzo[ ]  \tsospendere Coumadin\r\n\t") + H + QStringLiteral("\r") +
        dashes + QStringLiteral("\r") + QStringLiteral("mercoledì 11 marzo[ ]  \tsospendere Coumadin\r\n\t") +
        H + QStringLiteral("\r") + dashes + QStringLiteral("\r") +
        QStringLiteral(
            "[ ]  giovedì 12 marzo\tgiorno intervento:\r\n\tsospendere Coumadin\r\n\tsomministrare "
            "Clexane 6000 UI/0,6 ml <enox> 6000U da 6 a 12 ore dopo l'intervento\r\n") +
        QStringLiteral("venerdì 13 marzo[ ]  \tCoumadin una comp. e mezzo\r\n\t") + H + QStringLiteral("\r") +
        dashes + QStringLiteral("\r\r\n") + QStringLiteral("sabato 14 marzo[ ]  \tCoumadin una comp.\r\n\t") +
        H + QStringLiteral("\r") + dashes + QStringLiteral("\r\r\n") +
        QStringLiteral("domenica 15 marzo[ ]  \tCoumadin una comp.\r\n\t") + H + QStringLiteral("\r") +
        dashes + QStringLiteral("\r\r\n") +
        QStringLiteral("\r\n\r\nEseguire un test di controllo  lunedì 16 marzo comunicando "
                       "il risultato, appena è disponibile. L'iniezione può essere sospesa "
                       "appena l'INR rientrerà nei limiti previsti. ");
    EXPECT_EQ(plan.text, expected);
    EXPECT_EQ(plan.controlDay, QDate(2026, 3, 16));
    EXPECT_EQ(plan.pageRows.count(QStringLiteral("<tr>")), 8);
    EXPECT_EQ(plan.pageRows.count(QStringLiteral("%  height=80 >")), 8);
    // Outside text is text on the page, never markup.
    EXPECT_FALSE(plan.pageRows.contains(QStringLiteral("<enox>")));
    EXPECT_TRUE(
        plan.pageRows.contains(QStringLiteral("Coumadin: una comp. e mezzo<br>1 iniezione di : Clexane 6000 "
                                              "UI/0,6 ml &lt;enox&gt; 6000U ogni 12 ore")));

    const QString pageText = SurgeryPlan::page(plan, page());
    EXPECT_TRUE(pageText.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(pageText.contains(QStringLiteral("<title>Velk 11.1 - Prospetto</title>")));
    EXPECT_TRUE(
        pageText.contains(QStringLiteral("Sospensione protetta del trattamento con <b>COUMADIN</b>")));
    EXPECT_TRUE(
        pageText.contains(QStringLiteral("Eseguire un test di controllo  lunedì 16 marzo<br> comunicando")));
    EXPECT_TRUE(pageText.endsWith(QStringLiteral("</table></body></html>")));
}

TEST_F(SurgeryPlanPageTest, TheChecksOfTheDoctorInTheTextAndOnThePage)
{
    SurgeryPlanInputs in = inputs();
    in.checkOnSurgeryDay = true;
    in.checkBeforeHeparin = true;
    in.drug = DrugKind::Acenocoumarol;
    in.dosesADay = 1;
    in.schedule = QStringLiteral("alle 10 del mattino");
    const SurgeryPlan plan = SurgeryPlan::compila_referto(in, page(true));
    const QString H =
        QStringLiteral("1 iniezione di : Clexane 6000 UI/0,6 ml <enox> 6000U  alle 10 del mattino");
    EXPECT_TRUE(plan.text.contains(
        QStringLiteral("martedì 10 marzo[ ]  \tsospendere Sintrom\r\n\tEseguire controllo "
                       "INR e verificarne il risultato in giornata\r\nse INR <=2   praticare ") +
        H));
    EXPECT_TRUE(plan.text.contains(
        QStringLiteral("[ ]  giovedì 12 marzo\tgiorno intervento: si raccomanda esecuzione "
                       "controllo INR e aPTT\r\n\tsospendere Sintrom\r\n\tripresa di ")));
    EXPECT_TRUE(
        plan.pageRows.contains(QStringLiteral("Eseguire controllo INR e verificarne il risultato in "
                                              "giornata<br>se INR &lt;=2 praticare <br>1 iniezione")));
    EXPECT_TRUE(
        plan.pageRows.contains(QStringLiteral("<br>Raccomandato controllo INR e aPTT<br> con ripresa di ")));
    // Without the check the heparin starts two days before, on both.
    in.checkBeforeHeparin = false;
    const SurgeryPlan plain = SurgeryPlan::compila_referto(in, page(true));
    EXPECT_TRUE(plain.text.contains(QStringLiteral("martedì 10 marzo[ ]  \tsospendere Sintrom\r\n\t") + H));
    EXPECT_FALSE(plain.text.contains(QStringLiteral("se INR <=2")));
    EXPECT_FALSE(plain.pageRows.contains(QStringLiteral("se INR")));

    const QString doc =
        SurgeryPlan::document(QStringLiteral("Studio medico"), QStringLiteral("F"),
                              QStringLiteral("BIANCHI ANNA"), plan, today, QStringLiteral("Dott. B"));
    EXPECT_TRUE(doc.startsWith(
        QStringLiteral("Studio medico\r\n\r\nProgramma per sospensione protetta del "
                       "trattamento anticoagulante\r\n\r\nSig.ra BIANCHI ANNA\r\nIn previsione")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("dell'intervento\r\n\r\ndata documento: 2-3-2026     il medico "
                                            "_______________________ Dott. B")));
    EXPECT_EQ(SurgeryPlan::title().size() + 2, 67);
}

namespace {

// A table that has no row for any dose.
struct EmptyTables : DistributionTableSource {
    QString asked;
    std::optional<DistributionRow> firstAtLeast(const QString &table, double) override
    {
        asked = table;
        return std::nullopt;
    }
};

} // namespace

struct SurgeryRestartTest : ProtocolTest {
    RestartInputs restartInputs(DrugKind drug, float stored)
    {
        RestartInputs in;
        in.drug = drug;
        in.storedDose = stored;
        in.previousInr = 2.5f;
        in.targetInr = 2.5f;
        in.age = 60;
        return in;
    }
};

TEST_F(SurgeryRestartTest, TheVeryLowTableOfTheDrugReadWithItsOwnWords)
{
    struct Case {
        const char *what;
        DrugKind drug;
        bool noQuarters;
        float stored;
        float current; // the dose the restart starts from
        const char *table;
    };
    const Case cases[] = {
        {"warfarin", DrugKind::Warfarin, false, 30, 30, "tb_w5_vlow"},
        {"warfarin without quarters", DrugKind::Warfarin, true, 30, 30, "sq_decrv"},
        {"warfarin without a stored dose", DrugKind::Warfarin, false, 0, 35, "tb_w5_vlow"},
        {"warfarin at a low dose keeps it", DrugKind::Warfarin, false, 3.75f, 3.75f, "tb_w5_vlow"},
        {"acenocoumarol", DrugKind::Acenocoumarol, false, 14, 14, "tavola_ace_vlow"},
        {"acenocoumarol without a stored dose", DrugKind::Acenocoumarol, false, 0, 28, "tavola_ace_vlow"},
        {"acenocoumarol at 4 mg a week keeps it", DrugKind::Acenocoumarol, false, 4, 4, "tavola_ace_vlow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RestartInputs in = restartInputs(c.drug, c.stored);
        in.noQuarters = c.noQuarters;
        const RestartDoses r = dosi_ripresa(in, model, config, *tables, prompter, &clock);
        ASSERT_TRUE(r.ok) << prompter.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FLOAT_EQ(r.currentDose, c.current);
        // An INR of 1.5 below the range raises the dose.
        EXPECT_GT(r.newDose, r.currentDose);
        EXPECT_EQ(r.table, QString::fromLatin1(c.table));
        const std::optional<DistributionRow> row = tables->firstAtLeast(r.table, r.newDose);
        ASSERT_TRUE(row);
        ASSERT_EQ(r.codes.size(), 3);
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(r.codes[d], row->days[d]);
            const QString words =
                c.drug == DrugKind::Warfarin
                    ? TabletCode::warfarin(r.codes[d]).text
                    : TabletCode::acenocoumarolMg(r.codes[d], AcenocoumarolTextSet::Quarters).text;
            EXPECT_EQ(r.texts[d], words);
            EXPECT_FALSE(r.texts[d].isEmpty()) << r.codes[d].toStdString();
        }
    }
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(SurgeryRestartTest, AcenocoumarolDaysAreMilligramsOfItsOwnTablets)
{
    // 14 mg/week raised for an INR of 1.5: the acenocoumarol table's mg codes, read as
    // acenocoumarol tablets; the warfarin table's quarter codes would not add up.
    const RestartDoses r =
        dosi_ripresa(restartInputs(DrugKind::Acenocoumarol, 14), model, config, *tables, prompter);
    ASSERT_TRUE(r.ok);
    for (const QString &text : r.texts)
        EXPECT_TRUE(text == QStringLiteral("sospendere") || text.contains(QStringLiteral("da 4 mg")) ||
                    text.contains(QStringLiteral("da 1 mg")))
            << text.toStdString();
    RestartInputs fourMg = restartInputs(DrugKind::Acenocoumarol, 14);
    fourMg.fourMgOnly = true;
    const RestartDoses four = dosi_ripresa(fourMg, model, config, *tables, prompter);
    ASSERT_TRUE(four.ok);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(four.texts[d],
                  TabletCode::acenocoumarolMg(four.codes[d], AcenocoumarolTextSet::FourMgOnly).text);
}

TEST_F(SurgeryRestartTest, NoRowForTheDoseLeavesThePlanUnfinished)
{
    EmptyTables empty;
    const RestartDoses r =
        dosi_ripresa(restartInputs(DrugKind::Warfarin, 30), model, config, empty, prompter);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("nd")});
    EXPECT_EQ(empty.asked, QStringLiteral("tb_w5_vlow"));
}

TEST_F(SurgeryRestartTest, TheConfirmationWindowStaysShutAndTheCallerConfigIsUntouched)
{
    config.confirmCalculation = true;
    const RestartDoses r =
        dosi_ripresa(restartInputs(DrugKind::Warfarin, 30), model, config, *tables, prompter);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(config.confirmCalculation);
    // A previous INR below 1 counts as 2: same restart as with 2.
    RestartInputs low = restartInputs(DrugKind::Warfarin, 30);
    low.previousInr = 0.5f;
    RestartInputs two = restartInputs(DrugKind::Warfarin, 30);
    two.previousInr = 2;
    EXPECT_FLOAT_EQ(dosi_ripresa(low, model, config, *tables, prompter).newDose,
                    dosi_ripresa(two, model, config, *tables, prompter).newDose);
}

TEST(SurgeryReadingTest, TheStoredReadingOfAPlan)
{
    SurgeryReading shaper{2.7f, QDate(2026, 3, 16), 14};
    NewReading r;
    r.lastInr = 1.5f;
    r.currentDose = 0;
    r.newDose = 40;
    r.weekPattern = QStringLiteral("u|m");
    r.adjustment = 1.25f;
    r.vitaminKAlert = true;
    for (const char *bad : {"", "0", "-5", "x"})
        EXPECT_EQ(shaper.shape(r, QString::fromLatin1(bad)),
                  QStringLiteral("dose corrente non specificata o non valida!"))
            << bad;
    EXPECT_FALSE(shaper.shape(r, QStringLiteral("32,5")));
    EXPECT_FLOAT_EQ(r.lastInr, 2.7f);
    EXPECT_FLOAT_EQ(r.currentDose, 32.5f);
    EXPECT_FLOAT_EQ(r.newDose, 32.5f);
    EXPECT_EQ(r.nextCheck, QDate(2026, 3, 16));
    EXPECT_EQ(r.interval, 14);
    EXPECT_TRUE(r.weekPattern.isEmpty());
    EXPECT_EQ(r.adjustment, 0);
    EXPECT_FALSE(r.vitaminKAlert);
}
