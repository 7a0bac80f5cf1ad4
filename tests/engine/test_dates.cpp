#include "BleedingRisk.h"
#include "DateFormat.h"
#include "NextControl.h"
#include "QtPrinters.h"
#include "TabletCode.h"

#include <gtest/gtest.h>

namespace {

TEST(DateFormat, Modes)
{
    struct Case {
        QDate date;
        const char *mode;
        const char *expected;
    };
    const Case cases[] = {
        {QDate(2007, 3, 5), "S", "lunedì 5 marzo"},
        {QDate(2007, 3, 5), "C", "lunedì 5 marzo 2007"},
        {QDate(2007, 3, 5), "N", "5-3-2007"},
        {QDate(2026, 3, 1), "S", "domenica 1 marzo"},
        {QDate(2026, 12, 31), "C", "giovedì 31 dicembre 2026"},
        {QDate(2026, 1, 10), "S", "sabato 10 gennaio"},
        {QDate(2026, 11, 4), "N", "4-11-2026"},
        {QDate(2007, 3, 5), "X", ""},
        {QDate(), "S", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatta_data(c.date, QString::fromLatin1(c.mode)), QString::fromUtf8(c.expected))
            << c.mode << " " << c.date.toString(Qt::ISODate).toStdString();
}

TEST(NextControl, WeekendRule)
{
    const QDate monday(2026, 3, 2);
    const QDate thursday(2026, 3, 5);
    struct Case {
        const char *what;
        QDate today;
        int interval;
        bool vitk;
        bool veryHigh;
        bool always;
        QDate expected;
        const char *sentence;
    };
    const Case cases[] = {
        {"a week from Monday", monday, 7, false, false, false, monday.addDays(7), nullptr},
        {"Saturday moves to Monday", monday, 5, false, false, false, monday.addDays(7),
         "Trattandosi di un sabato, l'appuntamento viene differito a "},
        {"Sunday moves to Monday", monday, 6, false, false, false, monday.addDays(7),
         "Trattandosi di una domenica, l'appuntamento viene differito a "},
        {"vitamin K: no move", monday, 5, true, false, false, monday.addDays(5), nullptr},
        {"very high INR: no move", monday, 6, false, true, false, monday.addDays(6), nullptr},
        {"any day suits the patient", monday, 5, false, false, true, monday.addDays(5), nullptr},
        {"INR 6 on a Thursday: Saturday stays", thursday, 2, true, false, false, thursday.addDays(2),
         nullptr},
    };
    for (const Case &c : cases) {
        const NextControlProposal p = calcola_nuova_data(
            {c.today, c.interval, QStringLiteral("stabile"), c.vitk, c.veryHigh, c.always});
        EXPECT_EQ(p.proposed, c.expected) << c.what;
        EXPECT_EQ(p.line, int(c.today.daysTo(c.expected))) << c.what;
        const bool moved = c.sentence != nullptr;
        EXPECT_EQ(p.explanation.contains(QStringLiteral("differito")), moved) << c.what;
        if (moved) {
            EXPECT_TRUE(p.explanation.contains(QString::fromUtf8(c.sentence))) << c.what;
        }
    }
}

TEST(NextControl, ProposalText)
{
    const NextControlProposal p =
        calcola_nuova_data({QDate(2026, 3, 2), 5, QStringLiteral("lievi variazioni"), false, false, false});
    EXPECT_EQ(p.explanation, QStringLiteral("Il trend è stato definito \"lievi variazioni\"\r\n"
                                            "con controllo successivo previsto dopo 5 giorni \r\n"
                                            "Trattandosi di un sabato, l'appuntamento viene differito a "
                                            " lunedì 9 marzo"));
    EXPECT_EQ(p.dateText, QStringLiteral("lunedì 9 marzo"));
}

TEST(NextControl, IntervalOutsideTheList)
{
    const QDate today(2026, 3, 2);
    NextControlProposal p = calcola_nuova_data({today, 0, QStringLiteral("stabile"), false, false, false});
    EXPECT_EQ(p.proposed, today);
    EXPECT_EQ(p.line, 0);

    const QList<CalendarLine> lines = crea_calendario(today);
    ASSERT_EQ(lines.size(), 60);
    EXPECT_EQ(lines.first().text, QStringLiteral("1\tmartedì 3 marzo"));
    EXPECT_EQ(lines.last().date, today.addDays(60));
}

TEST(BleedingRisk, Codes)
{
    struct Case {
        float inr;
        BleedingRisk risk;
        const char *code;
        const char *advice;
    };
    const Case cases[] = {
        {6, BleedingRisk::Low, "A1", ""},
        {9, BleedingRisk::High, "A2", "Konakion: 2 gocce "},
        {9, BleedingRisk::Bleeding, "A3", "Konakion: 3gocce "},
        {9.1f, BleedingRisk::Low, "B1", "Konakion: 4 gocce "},
        {12, BleedingRisk::High, "B2", "Konakion: 5 gocce "},
        {9.1f, BleedingRisk::Bleeding, "B3", "Konakion: 10  mg infusione "},
    };
    for (const Case &c : cases) {
        const QString code = vitk_code(c.inr, c.risk);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(vitkAdvice(code), QString::fromUtf8(c.advice));
    }
    EXPECT_EQ(bleedingRiskRecord(9), 50);
    EXPECT_EQ(bleedingRiskRecord(9.1f), 51);
    EXPECT_TRUE(vitkAdvice({}).isEmpty());
}

TEST(TabletCode, WordsAndLabels)
{
    struct Case {
        TabletText text;
        const char *plain;
        const char *labelled;
    };
    const Case cases[] = {
        {TabletCode::warfarin(QStringLiteral("r")), "tre quarti  di comp.",
         "tre quarti  di comp.\t[3.75 mg] "},
        {TabletCode::warfarin(QStringLiteral("qu")), "una comp. e un quarto",
         "una comp. e un quarto\t[6.25 mg]"},
        {TabletCode::warfarin(QStringLiteral("16")), "quattro comp.", "quattro comp.\t[20 mg]"},
        {TabletCode::warfarin(QStringLiteral("n")), "sospendere", "sospendere"},
        {TabletCode::warfarin(QStringLiteral("x")), "", ""},
        {TabletCode::acenocoumarolLetters(QStringLiteral("u")), "una comp. da 4 mg",
         "una comp. da 4 mg\t\t[4 mg]"},
        {TabletCode::acenocoumarolLetters(QStringLiteral("r")), "mezza comp. da 4 mg e una da 1 mg",
         "mezza comp. da 4 mg e una da 1 mg\t[3 mg] "},
        {TabletCode::acenocoumarolMg(QStringLiteral("14"), AcenocoumarolTextSet::FourMgOnly),
         "tre comp. da 4 mg + mezza da 4 mg", "tre comp. da 4 mg + mezza \t[14 mg]"},
        {TabletCode::acenocoumarolMg(QStringLiteral("5"), AcenocoumarolTextSet::Quarters),
         "una comp. da 4 mg + una comp. da 1 mg", "una comp. da 4 mg + una comp. da 1 mg\t[5 mg]"},
        {TabletCode::acenocoumarolMg(QStringLiteral("13"), AcenocoumarolTextSet::OneMg),
         "tre comp. da 4 mg e una  da 1 mg", "tre comp. da 4 mg e una  da 1 mg\t[13 mg]"},
        {TabletCode::acenocoumarolMg(QStringLiteral("8"), AcenocoumarolTextSet::OneMg), "due comp. da 4 mg",
         "due comp. da 4 mg\t\t[8 mg]"},
        {TabletCode::acenocoumarolMg(QStringLiteral("17"), AcenocoumarolTextSet::OneMg), "", ""},
        {TabletCode::lowDose(QStringLiteral("m")), "mezza comp. da 1 mg", "mezza comp. da 1 mg\t\t[0,5 mg]"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.text.line(false), QString::fromUtf8(c.plain));
        EXPECT_EQ(c.text.line(true), QString::fromUtf8(c.labelled));
    }
}

} // namespace
