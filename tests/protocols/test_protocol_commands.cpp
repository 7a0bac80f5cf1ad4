// velk-cli surgery-plan and start-plan: the windows' plans from the command line, with
// the same checks, and nonsense refused with status 2.

#include "ServiceDb.h"
#include "StartPlanCommand.h"
#include "SurgeryPlanChecks.h"
#include "SurgeryPlanCommand.h"
#include "TempFolder.h"

#include "CommandRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct ProtocolCommandTest : ::testing::Test {
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ServiceDb::create(service(), &error)) << error.toStdString();
    }
    QString service() const { return folder.file(QStringLiteral("service.db")); }

    CommandRun run(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args)
    {
        return runCommand(command, QStringList{QStringLiteral("--service"), service()} + args);
    }

    // A man of 80 kg and 1.75 m, Clexane T 6000, surgery on Monday 9 March 2026.
    QStringList surgeryArgs(const QString &risk = QStringLiteral("elevato"))
    {
        return {QStringLiteral("--today"),       QStringLiteral("2026-03-02"),
                QStringLiteral("--surgery"),     QStringLiteral("2026-03-09"),
                QStringLiteral("--product"),     QStringLiteral("CLEXANE T 6000 UI 0,6 ML 10 SIRINGHE"),
                QStringLiteral("--risk"),        risk,
                QStringLiteral("--weight"),      QStringLiteral("80"),
                QStringLiteral("--height"),      QStringLiteral("1.75"),
                QStringLiteral("--sex"),         QStringLiteral("M"),
                QStringLiteral("--age"),         QStringLiteral("60"),
                QStringLiteral("--drug"),        QStringLiteral("warfarin"),
                QStringLiteral("--stored-dose"), QStringLiteral("30"),
                QStringLiteral("--prev"),        QStringLiteral("2.5"),
                QStringLiteral("--target"),      QStringLiteral("2.5")};
    }

    static QStringList with(QStringList args, const QString &option, const QString &value)
    {
        const qsizetype at = args.indexOf(option);
        if (at >= 0)
            args[at + 1] = value;
        else
            args << option << value;
        return args;
    }

    TempFolder folder;
};

QString joined(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &v : array.toArray())
        texts << v.toString();
    return texts.join(QLatin1Char('|'));
}

QList<PlanDay> planDays(const QJsonObject &o)
{
    QList<PlanDay> days;
    for (const QJsonValue &v : o[QStringLiteral("days")].toArray()) {
        const QJsonObject d = v.toObject();
        PlanDay day;
        day.date = QDate::fromString(d[QStringLiteral("date")].toString(), Qt::ISODate);
        for (const QJsonValue &line : d[QStringLiteral("lines")].toArray())
            day.lines << line.toString();
        day.injections = d[QStringLiteral("injections")].toInt(-1);
        if (d.contains(QStringLiteral("first_hour_after_surgery")))
            day.firstHour = d[QStringLiteral("first_hour_after_surgery")].toInt();
        days << day;
    }
    return days;
}

} // namespace

TEST_F(ProtocolCommandTest, TheSurgeryPlanAsTheWindowComposesIt)
{
    const CommandRun text = run(runSurgeryPlanCommand, surgeryArgs());
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(
        text.out.startsWith(QStringLiteral("Soggetto di sesso maschile dell'età di anni 60. Stima della "
                                           "massa corporea magra: 61,3 Kg\n")));
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("Programma per sospensione protetta del trattamento anticoagulante")));
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("ultima iniezione: al mattino, almeno 24 ore prima dell'intervento")));
    EXPECT_TRUE(text.out.contains(QStringLiteral("Eseguire un test di controllo  mercoledì 11 marzo")));
    EXPECT_FALSE(text.out.contains(QLatin1Char('\r')));

    const CommandRun json = run(runSurgeryPlanCommand, surgeryArgs() << QStringLiteral("--json"));
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonObject o = json.json();
    for (const char *key : {"lean_mass", "suggested_units", "units", "warnings", "control_test", "days"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    EXPECT_NEAR(o[QStringLiteral("lean_mass")].toDouble(), 88 - 128.0 * 6400 / 30625, 1e-4);
    EXPECT_EQ(o[QStringLiteral("suggested_units")].toInt(), 6125);
    EXPECT_EQ(o[QStringLiteral("units")].toInt(), 6000);
    EXPECT_EQ(o[QStringLiteral("control_test")].toString(), QStringLiteral("2026-03-11"));
    EXPECT_TRUE(o[QStringLiteral("warnings")].toArray().isEmpty());
    const QJsonArray days = o[QStringLiteral("days")].toArray();
    ASSERT_EQ(days.size(), 8);
    EXPECT_EQ(days[0].toObject()[QStringLiteral("date")].toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(days[7].toObject()[QStringLiteral("date")].toString(), QStringLiteral("2026-03-12"));
    EXPECT_FALSE(days[4].toObject().contains(QStringLiteral("first_hour_after_surgery")));

    // A prophylactic plan gives the first hour after the operation.
    const QJsonObject low =
        run(runSurgeryPlanCommand, surgeryArgs(QStringLiteral("lieve")) << QStringLiteral("--json")).json();
    EXPECT_EQ(low[QStringLiteral("days")]
                  .toArray()[4]
                  .toObject()[QStringLiteral("first_hour_after_surgery")]
                  .toInt(),
              6);
    EXPECT_EQ(low[QStringLiteral("suggested_units")].toInt(), 5000);
}

TEST_F(ProtocolCommandTest, TheTableOfSurgeryCasesThroughTheCommandLine)
{
    // Every risk, injections a day and bleeding risk, the weekday of the operation
    // turning through the week.
    int n = 0;
    for (const char *risk : {"elevato", "moderato", "lieve"})
        for (int doses = 1; doses <= 3; ++doses)
            for (bool bleeding : {false, true}) {
                const QDate surgery = QDate(2026, 3, 9).addDays(n++ % 7);
                QStringList args = with(surgeryArgs(QString::fromLatin1(risk)), QStringLiteral("--surgery"),
                                        surgery.toString(Qt::ISODate));
                args << QStringLiteral("--doses-a-day") << QString::number(doses) << QStringLiteral("--json");
                if (bleeding)
                    args << QStringLiteral("--high-bleeding-risk");
                const CommandRun r = run(runSurgeryPlanCommand, args);
                ASSERT_EQ(r.status, 0) << risk << doses << r.err.toStdString();
                const PlanCase c{QLatin1String(risk) == QLatin1String("elevato"), bleeding, doses, surgery};
                EXPECT_EQ(planFault(c, planDays(r.json())), QString())
                    << risk << " " << doses << " " << bleeding;
                // Three a day is never a regimen of these heparins: said, not hidden.
                EXPECT_EQ(joined(r.json()[QStringLiteral("warnings")])
                              .contains(QStringLiteral("tre somministrazioni al giorno")),
                          doses == 3);
            }
}

TEST_F(ProtocolCommandTest, QuestionsAreAnsweredYesAndListed)
{
    // A woman of 110 kg and 1.65 m (past the James peak), a syringe too strong, a low
    // clearance.
    QStringList args = with(with(surgeryArgs(), QStringLiteral("--weight"), QStringLiteral("110")),
                            QStringLiteral("--height"), QStringLiteral("1,65"));
    args = with(with(args, QStringLiteral("--sex"), QStringLiteral("F")), QStringLiteral("--product"),
                QStringLiteral("FRAXODI 19000 UI 1 ML 10 SIRINGHE"));
    args << QStringLiteral("--clearance") << QStringLiteral("25") << QStringLiteral("--json");
    const CommandRun r = run(runSurgeryPlanCommand, args);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o[QStringLiteral("lean_mass_formula")].toString(), QStringLiteral("Janmahasatian"));
    EXPECT_NEAR(o[QStringLiteral("lean_mass")].toDouble(),
                9270.0 * 110 / (8780 + 244 * (110 / (1.65 * 1.65))), 0.01);
    EXPECT_EQ(o[QStringLiteral("units")].toInt(), 19000);
    const QString warnings = joined(o[QStringLiteral("warnings")]);
    for (const char *w : {"contiene più del 20% oltre la dose suggerita",
                          "una sola somministrazione al giorno", "clearance della creatinina 25 ml/min"})
        EXPECT_TRUE(warnings.contains(QString::fromUtf8(w))) << w;

    // The bracketed concentration of a name is not its units.
    const QJsonObject ivor =
        run(runSurgeryPlanCommand,
            with(surgeryArgs(), QStringLiteral("--product"), QStringLiteral("IVOR 10SIR 5000UI0,2ML(25000U)"))
                << QStringLiteral("--json"))
            .json();
    EXPECT_EQ(ivor[QStringLiteral("units")].toInt(), 5000);
}

TEST_F(ProtocolCommandTest, NonsenseIsRefusedWithTheWindowsMessages)
{
    struct Case {
        const char *option, *value;
        const char *message;
    };
    const Case cases[] = {
        {"--risk", "alto", "--risk deve essere lieve, moderato o elevato"},
        {"--surgery", "2026-03-07", "Termini temporali indicati non sufficienti"},
        {"--surgery", "2026-05-02", "entro 60 giorni"},
        {"--today", "2-3-2026", "date AAAA-MM-GG"},
        {"--weight", "200", "indice di massa corporea 65,3"},
        {"--weight", "abc", "peso assente o non valido"},
        {"--height", "175", "altezza non valida: esprimere in metri"},
        {"--age", "17", "valore età inattendibile o fuori range"},
        {"--prev", "0", "valore INR inattendibile o fuori range"},
        {"--target", "5", "fuori dal range previsto"},
        {"--doses-a-day", "4", "--doses-a-day deve essere 1, 2 o 3"},
        {"--clearance", "0", "clearance creatinina non valida"},
        {"--sex", "X", "--sex deve essere M o F"},
        {"--drug", "eparina", "--drug deve essere warfarin o acenocoumarol"},
        {"--stored-dose", "200", "--stored-dose deve essere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const CommandRun r = run(runSurgeryPlanCommand, with(surgeryArgs(), QString::fromLatin1(c.option),
                                                             QString::fromLatin1(c.value)));
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    QStringList missing = surgeryArgs();
    missing.remove(missing.indexOf(QStringLiteral("--weight")), 2);
    const CommandRun r = run(runSurgeryPlanCommand, missing);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("manca --weight")));
    CommandRun unreadable;
    QTextStream out(&unreadable.out), err(&unreadable.err);
    QStringList args = surgeryArgs();
    args << QStringLiteral("--service") << folder.file(QStringLiteral("nessuno.db"));
    EXPECT_EQ(runSurgeryPlanCommand(args, out, err), 1);
}

TEST_F(ProtocolCommandTest, TheStartSchemesWaitForTheInrFromTheControlDay)
{
    struct Case {
        const char *scheme, *drug, *age;
        const char *control;
        double weekly;
        QList<std::optional<double>> tablets;
    };
    const std::optional<double> waits;
    const Case cases[] = {
        {"ordinario", "warfarin", "60", "2026-03-05", 35, {1.0, 1.0, 1.0, waits, waits}},
        {"ordinario", "acenocoumarol", "75", "2026-03-05", 14, {0.5, 0.5, 0.5, waits, waits}},
        {"rapido", "warfarin", "65", "2026-03-04", 70, {2.0, 2.0, waits, waits}},
        {"rapido", "acenocoumarol", "71", "2026-03-04", 28, {1.0, 1.0, waits, waits, waits}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + c.drug + " " + c.age);
        const CommandRun r =
            run(runStartPlanCommand,
                {QStringLiteral("--today"), QStringLiteral("2026-03-02"), QStringLiteral("--scheme"),
                 QString::fromLatin1(c.scheme), QStringLiteral("--drug"), QString::fromLatin1(c.drug),
                 QStringLiteral("--age"), QString::fromLatin1(c.age), QStringLiteral("--json")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonObject o = r.json();
        EXPECT_EQ(o[QStringLiteral("control")].toString(), QString::fromLatin1(c.control));
        EXPECT_DOUBLE_EQ(o[QStringLiteral("weekly_dose")].toDouble(), c.weekly);
        const QJsonArray days = o[QStringLiteral("days")].toArray();
        ASSERT_EQ(days.size(), c.tablets.size());
        for (qsizetype i = 0; i < days.size(); ++i) {
            const QJsonObject d = days[i].toObject();
            const QDate date = QDate::fromString(d[QStringLiteral("date")].toString(), Qt::ISODate);
            EXPECT_EQ(date, QDate(2026, 3, 2).addDays(i));
            if (c.tablets[i]) {
                EXPECT_DOUBLE_EQ(d[QStringLiteral("tablets")].toDouble(), *c.tablets[i]);
            } else {
                // Nothing fixed on or after the control day.
                EXPECT_GE(date, QDate::fromString(QString::fromLatin1(c.control), Qt::ISODate));
                EXPECT_TRUE(d[QStringLiteral("tablets")].isNull());
                EXPECT_TRUE(d[QStringLiteral("text")].toString().startsWith(
                    QStringLiteral("dose secondo il risultato dell'INR del ")));
            }
        }
        EXPECT_TRUE(o[QStringLiteral("document")].toString().contains(QStringLiteral(
            "In caso di trombosi venosa: proseguire l'eparina insieme all'anticoagulante orale")));
    }
    const CommandRun text = run(runStartPlanCommand, {QStringLiteral("--today"), QStringLiteral("2026-03-02"),
                                                      QStringLiteral("--scheme"), QStringLiteral("rapido"),
                                                      QStringLiteral("--drug"), QStringLiteral("warfarin"),
                                                      QStringLiteral("--age"), QStringLiteral("60")});
    ASSERT_EQ(text.status, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("AVVIO TRATTAMENTO ANTICOAGULANTE - modalità rapida - ")));
    EXPECT_TRUE(
        text.out.contains(QStringLiteral("mercoledì 4 marzo 2026[ ]  \tdose secondo il risultato dell'INR "
                                         "del mercoledì 4 marzo")));

    // Nonsense: status 2 and the message.
    const struct {
        const char *option, *value, *message;
    } bad[] = {{"--scheme", "veloce", "--scheme deve essere ordinario o rapido"},
               {"--age", "0", "specificare età del soggetto"},
               {"--drug", "x", "--drug deve essere warfarin o acenocoumarol"},
               {"--today", "oggi", "--today deve essere una data AAAA-MM-GG"}};
    for (const auto &b : bad) {
        QStringList args = {QStringLiteral("--today"),  QStringLiteral("2026-03-02"),
                            QStringLiteral("--scheme"), QStringLiteral("rapido"),
                            QStringLiteral("--drug"),   QStringLiteral("warfarin"),
                            QStringLiteral("--age"),    QStringLiteral("60")};
        args[args.indexOf(QString::fromLatin1(b.option)) + 1] = QString::fromLatin1(b.value);
        const CommandRun r = run(runStartPlanCommand, args);
        EXPECT_EQ(r.status, 2) << b.option;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.message))) << r.err.toStdString();
    }
}
