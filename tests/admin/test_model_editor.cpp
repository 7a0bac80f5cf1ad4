#include "CalcCommand.h"
#include "ModelEditor.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TempFolder.h"
#include "UserStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct EditorFixture {
    TempFolder folder;
    QString path = folder.file(QStringLiteral("service.db"));
    std::unique_ptr<ServiceDb> service = ServiceDb::create(path);
    DoseModel inUse;
    ScriptedPrompter prompter;
    std::unique_ptr<ModelEditor> editor;

    EditorFixture()
    {
        inUse.carica_modello(service->db());
        editor = std::make_unique<ModelEditor>(inUse, service->db(), prompter);
    }
    DoseModel stored() const
    {
        DoseModel m;
        m.carica_modello(service->db());
        return m;
    }
};

} // namespace

TEST(ModelEditor, APointPassesNeitherNeighbour)
{
    // Factory curves: 1 x 0,25,50,100,130,200 y 0,3.3,7.6,12.5,20,25 (y up);
    // 2 x 0,.5,1,1.5,2,3 y 1,.87,.73,.61,.41,0 (y down).
    struct {
        int curve, point;
        bool onX;
        int position;
        double value; // what the point holds afterwards
        int shown;    // where the control stands afterwards
    } cases[] = {
        {1, 3, true, 40, 50, 50},    // below the previous x: back to it
        {1, 3, true, 170, 130, 130}, // past the next x: held at it
        {1, 3, true, 120, 120, 120}, // between them: taken
        {1, 0, true, 0, 0, 0},       // the first point has no previous one
        {1, 5, true, 200, 200, 200}, // the last has no next one
        {1, 2, false, 15, 12.5, 13}, // y up: not above the next point
        {1, 2, false, 2, 3.3, 3},    // nor below the previous
        {2, 4, false, 70, 0.61, 61}, // y down: raising point 4 above point 3 snaps back
        {2, 4, false, 5, 0.05, 5},   // still above the next (0)
        {2, 2, true, 160, 1.5, 150}, // x in hundredths
        {4, 2, true, 10, 50, 50},    // a position below the bar's range is its minimum first
    };
    for (const auto &c : cases) {
        EditorFixture f;
        const int shown = c.onX ? f.editor->moveX(c.curve, c.point, c.position)
                                : f.editor->moveY(c.curve, c.point, c.position);
        const double v = c.onX ? f.editor->x(c.curve, c.point) : f.editor->y(c.curve, c.point);
        EXPECT_DOUBLE_EQ(v, c.value) << c.curve << "/" << c.point << " " << c.position;
        EXPECT_EQ(shown, c.shown) << c.curve << "/" << c.point << " " << c.position;
        EXPECT_TRUE(f.editor->changed());
    }
}

TEST(ModelEditor, LabelsUseTheDecimalSeparatorAndSaveTheirValue)
{
    EditorFixture f;
    EXPECT_EQ(ModelEditor::label(f.editor->y(2, 1), QLatin1Char(',')), QStringLiteral("0,87"));
    EXPECT_EQ(ModelEditor::label(f.editor->y(1, 1), QLatin1Char('.')), QStringLiteral("3.3"));
    EXPECT_EQ(f.editor->yPosition(1, 1), 3); // curve 1's slider in whole percent
    f.editor->moveY(2, 1, 86);
    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.editor->salva());
    EXPECT_DOUBLE_EQ(f.stored().curve(ModelCurveId::TrendMultiplier).y[1], 0.86);
    EXPECT_DOUBLE_EQ(f.inUse.curve(ModelCurveId::TrendMultiplier).y[1], 0.86);
    EXPECT_FALSE(f.editor->changed());
}

TEST(ModelEditor, SavingNothingOrAnsweringNoWritesNothing)
{
    EditorFixture f;
    EXPECT_FALSE(f.editor->salva());
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.prompter.messages()[0].text, QStringLiteral("nessuna modifica apportata"));
    EXPECT_EQ(f.prompter.messages()[0].title, QStringLiteral("Attenzione"));

    f.editor->moveX(1, 3, 120);
    f.prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(f.editor->salva());
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("salvataggio nuovi valori"));
    EXPECT_DOUBLE_EQ(f.stored().curve(ModelCurveId::DoseVariation).x[3], 100);
    EXPECT_DOUBLE_EQ(f.inUse.curve(ModelCurveId::DoseVariation).x[3], 100);
    // exit: Cancel stays, No closes and the calculations keep the stored model
    f.prompter.answer(PromptAnswer::Cancel).answer(PromptAnswer::No);
    EXPECT_FALSE(f.editor->exit());
    EXPECT_TRUE(f.editor->exit());
    EXPECT_DOUBLE_EQ(f.inUse.curve(ModelCurveId::DoseVariation).x[3], 100);
}

TEST(ModelEditor, FactoryCurvesComeBackForOneToFiveOnlyAndOnlyWhenSaved)
{
    EditorFixture f;
    f.editor->moveY(1, 5, 30);
    f.editor->moveY(6, 1, 95);
    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.editor->salva());

    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.editor->restoreDefaults());
    EXPECT_EQ(f.prompter.messages().last().title, QStringLiteral("Ripristino dati del modello"));
    EXPECT_DOUBLE_EQ(f.editor->y(1, 5), 25);                               // factory
    EXPECT_DOUBLE_EQ(f.editor->y(6, 1), 0.95);                             // no factory copy: as it was
    EXPECT_TRUE(f.editor->changed());                                      // so "exit" offers to save
    EXPECT_DOUBLE_EQ(f.inUse.curve(ModelCurveId::DoseVariation).y[5], 30); // not in use until saved

    // "load" asks before dropping the restored curves, then takes the stored model again
    f.prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(f.editor->load());
    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.editor->load());
    EXPECT_DOUBLE_EQ(f.editor->y(1, 5), 30);
    EXPECT_FALSE(f.editor->changed());
}

TEST(ModelEditor, TheSavedModelChangesTheNextCalculation)
{
    EditorFixture f;
    ASSERT_TRUE(
        UserStore(*f.service).setNames({QStringLiteral("Dott.ssa Anna Verdi"), QString(), QString()}));
    auto calc = [&f](QString *report) {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int status = runCalcCommand(
            {QStringLiteral("--drug"), QStringLiteral("warfarin"), QStringLiteral("--dose"),
             QStringLiteral("35"), QStringLiteral("--prev"), QStringLiteral("2.4"), QStringLiteral("--last"),
             QStringLiteral("3.8"), QStringLiteral("--today"), QStringLiteral("2026-03-02"),
             QStringLiteral("--service"), f.path, QStringLiteral("--json")},
            o, e);
        EXPECT_EQ(status, 0) << err.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
        if (report)
            *report = json.value(QStringLiteral("report_text")).toString();
        return json.value(QStringLiteral("variation")).toDouble();
    };
    QString report;
    const double before = calc(&report);
    // signed by the first user of the service database
    EXPECT_TRUE(report.contains(QStringLiteral("il medico _______________________ Dott.ssa Anna Verdi")))
        << report.toStdString();

    // The INR is 52 % above the target: between curve 1's points 2 (50 %) and 3 (100 %).
    // Both are raised to 20 % (point 3 first: point 2 may not pass it).
    EXPECT_EQ(f.editor->moveY(1, 2, 20), 13);
    f.editor->moveY(1, 3, 20);
    EXPECT_EQ(f.editor->moveY(1, 2, 20), 20);
    f.prompter.answer(PromptAnswer::Yes);
    ASSERT_TRUE(f.editor->salva());
    const double after = calc(nullptr);
    EXPECT_LT(after, before) << before << " " << after; // a larger reduction
}
