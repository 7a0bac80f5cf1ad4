// The starting schemes of a new therapy: the eight cases of scheme, age and drug, the
// Sunday rule, the target, the page.

#include "ProtocolFixture.h"
#include "TherapyInitiation.h"

namespace {

struct InitiationTest : ProtocolTest {
    InitiationInputs inputs(InitiationScheme scheme, const QString &age, DrugKind drug = DrugKind::Warfarin)
    {
        InitiationInputs in;
        in.scheme = scheme;
        in.ageText = age;
        in.targetText = QStringLiteral("2,5");
        in.drug = drug;
        in.patientName = QStringLiteral("ROSSI MARIO");
        in.today = today;
        in.heading = QStringLiteral("Studio medico");
        in.doctorName = QStringLiteral("Dott. Bianchi");
        return in;
    }
};

} // namespace

TEST_F(InitiationTest, TheEightCasesRecordTheDoseTheirTabletsMake)
{
    using S = InitiationScheme;
    const auto W = DrugKind::Warfarin;
    const auto A = DrugKind::Acenocoumarol;
    struct Case {
        S scheme;
        const char *age;
        DrugKind drug;
        float weekly;
        const char *doseField;
        int days;
        const char *text;
        const char *pageText;
        const char *mode;
        int control; // days after today (Monday 2 March: no Sunday in reach)
    };
    const Case cases[] = {
        {S::Standard, "70", W, 35, "35", 5, "una compressa", "una compressa", "standard", 3},
        {S::Standard, "70", A, 28, "28", 5, "una compressa", "una compressa", "standard", 3},
        {S::Standard, "71", W, 17.5f, "17,5", 5, "mezza compressa", "mezza compressa", "standard", 3},
        {S::Standard, "71", A, 14, "14", 5, "mezza compressa", "mezza compressa", "standard", 3},
        {S::Rapid, "65", W, 70, "70", 4, "due compresse", "2 (due) compresse, prese insieme", "rapida", 2},
        {S::Rapid, "65", A, 56, "56", 4, "due compresse", "2 (due) compresse, prese insieme", "rapida", 2},
        {S::Rapid, "71", W, 35, "35", 5, "una compressa", "una compressa", "standard", 2},
        {S::Rapid, "71", A, 28, "28", 5, "una compressa", "una compressa", "standard", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scheme == S::Rapid ? "rapid " : "standard ") + c.age +
                     (c.drug == A ? " acenocoumarol" : " warfarin"));
        const std::optional<InitiationDocument> doc = TherapyInitiation::compose(
            inputs(c.scheme, QString::fromLatin1(c.age), c.drug), page(c.drug == A));
        ASSERT_TRUE(doc);
        EXPECT_FLOAT_EQ(doc->weeklyDose, c.weekly);
        EXPECT_EQ(doc->doseField, QString::fromLatin1(c.doseField));
        EXPECT_EQ(doc->days, c.days);
        // The tablets up to the day before the control; from the control day on the dose
        // waits for its INR.
        EXPECT_EQ(
            doc->text.count(QStringLiteral("[ ]  \t") + QString::fromUtf8(c.text) + QStringLiteral("\r")),
            c.control);
        EXPECT_EQ(
            doc->page.count(QStringLiteral(" ") + QString::fromUtf8(c.pageText) + QStringLiteral("</td>")),
            c.control);
        const QString waits = TherapyInitiation::doseAfterControl(today.addDays(c.control));
        EXPECT_EQ(doc->text.count(QStringLiteral("[ ]  \t") + waits + QStringLiteral("\r")),
                  c.days - c.control);
        EXPECT_EQ(doc->page.count(QStringLiteral(" ") + waits.toHtmlEscaped() + QStringLiteral("</td>")),
                  c.days - c.control);
        ASSERT_EQ(doc->schedule.size(), c.days);
        for (const InitiationDay &d : doc->schedule)
            EXPECT_EQ(d.tablets.has_value(), d.date < doc->nextControl);
        // The heparin beside the anticoagulant for a venous thrombosis, once in each view.
        EXPECT_EQ(doc->text.count(TherapyInitiation::venousThrombosisNote()), 1);
        EXPECT_EQ(doc->page.count(TherapyInitiation::venousThrombosisNote().toHtmlEscaped()), 1);
        EXPECT_TRUE(doc->text.contains(QStringLiteral("AVVIO TRATTAMENTO ANTICOAGULANTE - modalità ") +
                                       QString::fromLatin1(c.mode) + QStringLiteral(" - ")));
        EXPECT_EQ(doc->nextControl, today.addDays(c.control));
        EXPECT_EQ(doc->interval, c.control);
        EXPECT_EQ(doc->inrField, c.scheme == S::Rapid ? QStringLiteral("1,0") : QStringLiteral("1"));
        EXPECT_TRUE(
            doc->text.contains(QStringLiteral("farmaco: ") +
                               (c.drug == A ? QStringLiteral("SINTROM") : QStringLiteral("COUMADIN"))));
        // The intake hour of the scheme.
        EXPECT_TRUE(doc->text.contains(c.scheme == S::Rapid ? QStringLiteral("o 2 ore dopo cena")
                                                            : QStringLiteral("o 3 ore dopo cena")));
    }
}

TEST_F(InitiationTest, AControlOnSundayMovesToMonday)
{
    struct Case {
        InitiationScheme scheme;
        QDate start;
        QDate control;
        int interval;
    };
    const Case cases[] = {
        {InitiationScheme::Standard, QDate(2026, 3, 5), QDate(2026, 3, 9), 4}, // Thursday
        {InitiationScheme::Rapid, QDate(2026, 3, 6), QDate(2026, 3, 9), 3},    // Friday
        {InitiationScheme::Standard, QDate(2026, 3, 6), QDate(2026, 3, 9), 3}, // Friday + 3 is Monday
        {InitiationScheme::Rapid, QDate(2026, 3, 5), QDate(2026, 3, 7), 2},    // Saturday stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        InitiationInputs in = inputs(c.scheme, QStringLiteral("60"));
        in.today = c.start;
        const std::optional<InitiationDocument> doc = TherapyInitiation::compose(in, page());
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->nextControl, c.control);
        EXPECT_EQ(doc->interval, c.interval);
        // The text view and the page say the same day.
        const QString next = QStringLiteral("prossimo controllo: ") +
                             (c.control.day() == 9 ? QStringLiteral("lunedì 9 marzo 2026")
                                                   : QStringLiteral("sabato 7 marzo 2026"));
        EXPECT_TRUE(doc->text.contains(next));
        EXPECT_TRUE(doc->page.contains(next));
    }
}

TEST_F(InitiationTest, AMissingOrNonPositiveAgeComposesNothing)
{
    for (const char *age : {"", "0", "-3", "abc"}) {
        SCOPED_TRACE(age);
        EXPECT_FALSE(
            TherapyInitiation::compose(inputs(InitiationScheme::Standard, QString::fromLatin1(age)), page()));
    }
}

TEST_F(InitiationTest, ATargetOutsideTheSchemesRangeBecomesTwoAndAHalf)
{
    const struct {
        const char *text;
        float target;
    } cases[] = {{"5", 2.5f}, {"1,2", 2.5f}, {"1.2", 2.5f}, {"3", 3},
                 {"4", 4},    {"4,1", 2.5f}, {"1,5", 1.5f}, {"", 2.5f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(TherapyInitiation::target(QString::fromLatin1(c.text)), c.target) << c.text;
}

TEST_F(InitiationTest, TheDayLinesFollowTheSeparatorAndInterlineSettings)
{
    InitiationInputs in = inputs(InitiationScheme::Standard, QStringLiteral("60"));
    in.layout.separatorLine = true;
    in.layout.separatorLength = 12;
    std::optional<InitiationDocument> doc = TherapyInitiation::compose(in, page());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->text.count(QStringLiteral("una compressa\r------------\r")), 3);
    EXPECT_EQ(doc->text.count(QStringLiteral("giovedì 5 marzo\r------------\r")), 2);

    in.layout.separatorLine = false;
    in.layout.doubleSpacing = true;
    doc = TherapyInitiation::compose(in, page());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->text.count(QStringLiteral("una compressa\r\r")), 3);
    EXPECT_TRUE(
        doc->text.startsWith(QStringLiteral("Studio medico\r\n\r\nROSSI MARIO\r\nAVVIO TRATTAMENTO")));
    EXPECT_TRUE(doc->text.contains(QStringLiteral("lunedì 2 marzo 2026[ ]  \tuna compressa")));
    EXPECT_TRUE(
        doc->text.endsWith(QStringLiteral("Comunicare al medico l'esito dell'esame appena disponibile")));
}

TEST_F(InitiationTest, ThePageSaysUtf8AndEscapesOutsideText)
{
    pageInputs = {};
    ProtocolPage p = page(false, QStringLiteral("D'ANGELO <b>&</b>"), QStringLiteral("F"));
    InitiationInputs in = inputs(InitiationScheme::Rapid, QStringLiteral("50"));
    const std::optional<InitiationDocument> doc = TherapyInitiation::compose(in, p);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->page.contains(QStringLiteral("charset=utf-8")));
    EXPECT_FALSE(doc->page.contains(QStringLiteral("windows-1252")));
    EXPECT_TRUE(doc->page.contains(QStringLiteral("Sig.ra D'ANGELO &lt;b&gt;&amp;&lt;/b&gt;")));
    EXPECT_TRUE(doc->page.contains(QStringLiteral("Avvio Trattamento con <b>COUMADIN</b>")));
    EXPECT_TRUE(doc->page.contains(QStringLiteral("rilasciato il: 02-03-26  alle ore 9:05")));
    EXPECT_TRUE(doc->page.endsWith(QStringLiteral("</table></body></html>")));
    // No summary box and no chart on the starting page.
    EXPECT_FALSE(doc->page.contains(QStringLiteral("<script")));
}
