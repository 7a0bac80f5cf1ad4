// "prova su pazienti virtuali" in the model editor: the edited curves against the saved
// ones, off the window's thread, stoppable, the figures side by side with the chart.

#include "DoseModel.h"
#include "ModelEditor.h"
#include "ModelWindow.h"
#include "ScriptedPrompter.h"
#include "ServiceDb.h"
#include "TtrHistogram.h"
#include "VirtualClinicWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The model editor on a factory service database.
struct Editor {
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"));
    DoseModel model = [this] {
        DoseModel m;
        EXPECT_TRUE(m.carica_modello(service->db()));
        return m;
    }();
    ScriptedPrompter prompter;
    ModelEditor editor{model, service->db(), prompter};
    ModelWindow window{editor, QStringLiteral("Dott. Uno"), QLatin1Char(',')};
};

VirtualClinicWindow *openClinic(ModelWindow &window)
{
    window.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    return window.findChild<VirtualClinicWindow *>();
}

} // namespace

TEST(VirtualClinicWindow, ComparesTheEditedModelWithTheSavedOneSideBySide)
{
    Editor e;
    ModelWindow &window = e.window;
    window.setVirtualClinic(e.service.get(), 16);
    window.show();
    // Curve 1 flattened: every proposal shrinks to the smallest step.
    for (int point = 5; point >= 0; --point)
        window.yControl(1, point)->setValue(0);
    const DoseModel saved = e.model;

    VirtualClinicWindow *clinic = openClinic(window);
    ASSERT_TRUE(clinic);
    EXPECT_EQ(clinic->windowTitle(), QStringLiteral("prova su pazienti virtuali"));
    QTRY_VERIFY_WITH_TIMEOUT(!clinic->running(), 60000);
    ASSERT_TRUE(clinic->figures());
    const auto *table = clinic->findChild<QTableWidget *>(QStringLiteral("figure"));
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("modello salvato"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("modello modificato"));
    EXPECT_TRUE(table->item(0, 0)->text().contains(QLatin1Char(','))); // "78,1": the Italian decimal comma
    const auto *chart = clinic->findChild<TtrHistogram *>();
    ASSERT_TRUE(chart);
    int patients = 0;
    for (int n : chart->counts())
        patients += n;
    EXPECT_EQ(patients, 16);
    EXPECT_EQ(clinic->findChild<QLabel *>(QStringLiteral("stato"))->text(), QStringLiteral("prova conclusa"));
    // The trial changed nothing: the model in use is still the saved one.
    for (int c = 1; c <= DoseModel::CurveCount; ++c)
        EXPECT_EQ(e.model.curve(ModelCurveId(c)).y, saved.curve(ModelCurveId(c)).y);
    EXPECT_TRUE(e.editor.changed());
    clinic->reject();
}

TEST(VirtualClinicWindow, StopsWhenAsked)
{
    Editor e;
    ModelWindow &window = e.window;
    window.setVirtualClinic(e.service.get(), 100000);
    window.show();
    VirtualClinicWindow *clinic = openClinic(window);
    ASSERT_TRUE(clinic);
    clinic->findChild<QPushButton *>(QStringLiteral("interrompi"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!clinic->running(), 30000);
    EXPECT_FALSE(clinic->figures());
    EXPECT_EQ(clinic->findChild<QLabel *>(QStringLiteral("stato"))->text(),
              QStringLiteral("prova interrotta: nessun risultato"));
    EXPECT_LT(clinic->findChild<QProgressBar *>(QStringLiteral("avanzamento"))->value(), 100000);
    clinic->reject();
}

TEST(VirtualClinicWindow, WithoutAServiceDatabaseSaysWhy)
{
    Editor e;
    ModelWindow &window = e.window;
    window.show();
    EXPECT_FALSE(openClinic(window));
    ASSERT_FALSE(e.prompter.messages().isEmpty());
    EXPECT_TRUE(e.prompter.messages().last().text.startsWith(QStringLiteral("La prova su pazienti virtuali non è possibile")));
}
