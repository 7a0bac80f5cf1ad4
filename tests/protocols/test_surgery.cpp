// The protected suspension for surgery: entry checks, the analysis with its warnings,
// the units of a product, the plan of the eight days, the restart doses and the reading
// stored with the plan.

#include "HeparinProduct.h"
#include "ProtocolFixture.h"
#include "ReadingSaver.h"
#include "SurgeryAnalysis.h"
#include "SurgeryEntry.h"
#include "SurgeryPlan.h"
#include "SurgeryPlanChecks.h"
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
        // A concentration is never the units of one syringe.
        {"IVOR 10SIR 5000UI0,2ML(25000U)", 5000},
        {"IVOR 5000 UI 0,2 ML (25000 UI/ML) 10 SIRINGHE", 5000},
        {"IVOR 25000 UI/ML 10000 UI 0,4 ML", 10000},
        {"INNOHEP [20000 UI/ML] 14000 UI", 14000},
        {"EPARINA SODICA 5000 UI/ML 10 FIALE 1 ML", 0},
        {"EPARINA 25000U/ML", 0},
        {"EPARINA 12500 u / ml 5000 UI", 5000},
        {"CLEXANE 4000 UI (40 MG) 0,4 ML", 4000},
        {"PRODOTTO (ENOXAPARINA 12000) 2000 UI", 2000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(estrai_unita(QString::fromLatin1(c.name)), c.units) << c.name;
    HeparinProduct p{
        QStringLiteral("CLEXANE 6000 UI 0,6 ML"), QStringLiteral("Clexane 6000 UI/0,6 ml"), 53.6, {}, {}};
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

TEST(SurgeryAnalysisTest, PastItsPeakTheJamesFormulaGivesWayToJanmahasatian)
{
    // The peak is where the derivative in the weight is zero: about BMI 43 for men, 36
    // for women.
    EXPECT_NEAR(jamesPeakBmi(true), 10000 * 1.10 / 256, 1e-9);
    EXPECT_NEAR(jamesPeakBmi(false), 10000 * 1.07 / 296, 1e-9);
    for (bool male : {true, false}) {
        const float h = 1.70f;
        const float w = float(jamesPeakBmi(male) * h * h);
        EXPECT_NEAR(massa_magra(male, w + 0.5f, h), massa_magra(male, w - 0.5f, h), 0.01);
        EXPECT_FALSE(stima_massa_magra(male, w - 1, h).janmahasatian);
        EXPECT_TRUE(stima_massa_magra(male, w + 1, h).janmahasatian);
    }
    // The woman of 200 kg and 1.60 m: James gives a negative mass.
    EXPECT_LT(massa_magra(false, 200, 1.60f), 0);
    // A woman of 110 kg and 1.65 m (BMI 40.4): 9270 W / (8780 + 244 BMI).
    const LeanMass obese = stima_massa_magra(false, 110, 1.65f);
    EXPECT_TRUE(obese.janmahasatian);
    EXPECT_NEAR(obese.kg, 9270.0 * 110 / (8780 + 244 * (110 / (1.65 * 1.65))), 0.01);
    EXPECT_NEAR(janmahasatianLeanMass(true, 130, 1.70f), 9270.0 * 130 / (6680 + 216 * (130 / 2.89)), 0.01);

    struct Case {
        const char *what;
        bool male;
        const char *weight, *height;
        const char *refusal; // "" accepted
        bool janmahasatian;
    };
    const Case cases[] = {
        {"the worked man", true, "80", "1,75", "", false},
        {"obese woman, BMI 40", false, "110", "1,65", "", true},
        {"obese man, BMI 44", true, "127", "1,70", "", true},
        {"woman of 200 kg and 1.60 m, BMI 78", false, "200", "1,60", "indice di massa corporea 78,1", false},
        {"BMI below 15", false, "35", "1,60", "indice di massa corporea 13,7", false},
        {"BMI 60 exactly", true, "173,4", "1,70", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompter;
        prompter.setDefaultAnswer(PromptAnswer::Ok);
        AnalysisInputs in = analysisInputs(ThromboticRisk::High, 6000);
        in.male = c.male;
        in.weightText = QString::fromLatin1(c.weight);
        in.heightText = QString::fromLatin1(c.height);
        const AnalysisOutcome out = analizza(in, prompter);
        EXPECT_EQ(out.done, *c.refusal == 0);
        if (*c.refusal) {
            EXPECT_TRUE(prompter.texts().value(0).startsWith(QString::fromUtf8(c.refusal)))
                << prompter.texts().value(0).toStdString();
            EXPECT_EQ(out.focus, AnalysisField::Weight);
            continue;
        }
        EXPECT_GT(out.leanMass, 0);
        EXPECT_EQ(out.janmahasatian, c.janmahasatian);
        EXPECT_EQ(out.text.contains(QStringLiteral("formula di Janmahasatian")), c.janmahasatian);
        // The suggested dose follows the lean mass, never a mass that falls with weight.
        EXPECT_EQ(out.suggestedUnits, std::lround(double(out.leanMass) * 100));
    }
}

TEST(SurgeryAnalysisTest, ASyringeTooStrongOrGivenTooOftenIsAskedAbout)
{
    const QString oversize = QStringLiteral("ATTENZIONE: la confezione prescelta contiene più del 20% oltre");
    const QString onceADay = QStringLiteral("ATTENZIONE: la scheda tecnica del prodotto prescelto prevede");
    const QString threeADay = QStringLiteral("ATTENZIONE: tre somministrazioni al giorno (ogni 8 ore)");
    struct Case {
        const char *what;
        ThromboticRisk risk;
        int units;
        std::optional<int> regimen;
        int doses; // chosen by the doctor (0: the analysis chooses)
        int age;
        QStringList asks;
        int chosen; // the injections a day of the plan
        int suggested;
    };
    const auto H = ThromboticRisk::High;
    const auto L = ThromboticRisk::Low;
    const Case cases[] = {
        {"therapeutic, 7350 U is 20 % above 6125", H, 7350, 2, 0, 60, {}, 2, 6125},
        {"therapeutic, 8000 U", H, 8000, 2, 0, 60, {oversize}, 2, 6125},
        {"prophylactic, 6000 U is 20 % above 5000", L, 6000, {}, 0, 60, {}, 1, 5000},
        {"prophylactic, 8000 U", L, 8000, 2, 0, 60, {oversize}, 1, 5000},
        {"elderly high risk: the prophylactic dose", H, 8000, {}, 0, 80, {oversize}, 2, 5000},
        {"once-a-day strength on two doses", H, 6000, 1, 0, 60, {onceADay}, 2, 6125},
        {"once-a-day strength, once a day: twice the 12-hour dose", H, 11400, 1, 1, 60, {}, 1, 12250},
        {"three a day: told, not asked", H, 4000, 2, 3, 60, {}, 3, 4083},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter prompter;
        for (qsizetype i = 0; i < c.asks.size(); ++i)
            prompter.answer(PromptAnswer::Ok);
        AnalysisInputs in = analysisInputs(c.risk, c.units, c.age);
        in.productRegimen = c.regimen;
        in.dosesADay = c.doses;
        const AnalysisOutcome out = analizza(in, prompter);
        ASSERT_TRUE(out.done);
        EXPECT_EQ(prompter.pending(), 0);
        for (const QString &a : c.asks)
            EXPECT_TRUE(asked(prompter, a)) << a.toStdString();
        EXPECT_EQ(asked(prompter, QStringLiteral("ATTENZIONE")), !c.asks.isEmpty());
        EXPECT_EQ(out.dosesADay, c.chosen);
        EXPECT_EQ(out.suggestedUnits, c.suggested);
        EXPECT_EQ(out.text.contains(threeADay), c.chosen == 3);
        EXPECT_EQ(out.warnings.join(QLatin1Char('|')).contains(threeADay), c.chosen == 3);
        for (const QString &a : c.asks)
            EXPECT_TRUE(out.text.contains(a));
    }
    // Cancel at the oversize question stops the analysis.
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Cancel);
    EXPECT_FALSE(analizza(analysisInputs(H, 10000), prompter).done);
}

TEST(SurgeryAnalysisTest, TheKidneyFunction)
{
    const QString low = QStringLiteral("ATTENZIONE: clearance della creatinina 25 ml/min, inferiore a 30");
    struct Case {
        const char *clearance;
        bool done;
        bool asked;
        const char *line;
    };
    const Case cases[] = {
        {"", true, false, "Clearance della creatinina non indicata: verificare la funzione renale"},
        {"25", true, true,
         "l'eparina a basso peso molecolare si accumula. Enoxaparina a dose terapeutica: 100 U/kg "
         "una volta al giorno; nadroparina controindicata sotto 30 ml/min; valutare con lo "
         "specialista l'eparina non frazionata."},
        {"30", true, false, "Clearance della creatinina: 30 ml/min."},
        {"85,5", true, false, "Clearance della creatinina: 85,5 ml/min."},
        {"0", false, false, ""},
        {"300", false, false, ""},
        {"tanta", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clearance);
        for (PromptAnswer answer : {PromptAnswer::Ok, PromptAnswer::Cancel}) {
            ScriptedPrompter prompter;
            if (c.asked)
                prompter.answer(answer);
            AnalysisInputs in = analysisInputs(ThromboticRisk::High, 6000);
            in.clearanceText = QString::fromLatin1(c.clearance);
            const AnalysisOutcome out = analizza(in, prompter);
            EXPECT_EQ(prompter.pending(), 0);
            if (!c.done) {
                EXPECT_FALSE(out.done);
                EXPECT_EQ(out.focus, AnalysisField::Clearance);
                EXPECT_TRUE(
                    prompter.texts().value(0).startsWith(QStringLiteral("clearance creatinina non valida")));
                break;
            }
            EXPECT_EQ(asked(prompter, low), c.asked);
            if (c.asked && answer == PromptAnswer::Cancel) {
                EXPECT_FALSE(out.done);
                continue;
            }
            ASSERT_TRUE(out.done);
            EXPECT_TRUE(out.text.contains(QString::fromUtf8(c.line))) << out.text.toStdString();
            EXPECT_EQ(out.warnings.join(QLatin1Char('|')).contains(low), c.asked);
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
        H + QStringLiteral("\r\n\tultima iniezione: almeno 12 ore prima dell'intervento\r") + dashes +
        QStringLiteral("\r") +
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
                       "INR e verificarne il risultato in giornata\r\n\tse INR <=2   praticare ") +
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

TEST_F(SurgeryPlanPageTest, NoInjectionOutsideItsHoursWhateverTheRiskDosesAndWeekday)
{
    int cases = 0;
    for (ThromboticRisk risk : {ThromboticRisk::High, ThromboticRisk::Moderate, ThromboticRisk::Low})
        for (int doses = 1; doses <= 3; ++doses)
            for (bool bleeding : {false, true})
                for (int weekday = 0; weekday < 7; ++weekday) {
                    SurgeryPlanInputs in = inputs();
                    in.risk = risk;
                    in.dosesADay = doses;
                    in.highBleedingRisk = bleeding;
                    in.surgery = QDate(2026, 3, 9).addDays(weekday); // Monday to Sunday
                    const SurgeryPlan plan = SurgeryPlan::compila_referto(in, page());
                    QList<PlanDay> days;
                    for (const SurgeryDay &d : plan.days)
                        days << PlanDay{d.date, d.lines, d.injections, d.firstHourAfterSurgery};
                    const PlanCase c{risk == ThromboticRisk::High, bleeding, doses, in.surgery};
                    EXPECT_EQ(planFault(c, days), QString())
                        << int(risk) << " " << doses << " " << bleeding << " " << weekday;
                    // The text and the page say what the days say.
                    for (const SurgeryDay &d : plan.days)
                        for (const QString &line : d.lines) {
                            EXPECT_TRUE(plan.text.contains(line)) << line.toStdString();
                            if (line.startsWith(QStringLiteral("ultima iniezione")) ||
                                line.startsWith(QStringLiteral("eparina"))) {
                                EXPECT_TRUE(plan.pageRows.contains(line.toHtmlEscaped()))
                                    << line.toStdString();
                            }
                        }
                    EXPECT_LE(plan.controlDay.dayOfWeek(), 5);
                    ++cases;
                }
    EXPECT_EQ(cases, 3 * 3 * 2 * 7);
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
