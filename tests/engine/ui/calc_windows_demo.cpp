// A small stand-in for the main window that runs calculations through the real
// windows, for looking at them (and taking pictures) before the main window is wired.
// It shows the wiring the main window needs: a CalculationRunner made once, then
// calculate() on Enter/F5 and enterWeeklyDose() on F4.

#include "CalculationRunner.h"
#include "Clock.h"
#include "DistributionTables.h"
#include "DoseModel.h"
#include "EngineConfig.h"
#include "NumberFormat.h"
#include "QtPrompter.h"
#include "ServiceDb.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString error;
    std::unique_ptr<ServiceDb> service = ServiceDb::create(QStringLiteral(":memory:"), &error);
    if (!service)
        qFatal("%s", qPrintable(error));
    DoseModel model;
    if (!model.carica_modello(service->db(), &error))
        qFatal("%s", qPrintable(error));
    EngineConfig config = EngineConfig::fromServiceDb(*service, QStringLiteral("Dott. Rossi"));
    SqlDistributionTables tables(service->db());
    Clock clock;
    CalcState state;
    state.reset(clock.today(), config.minimiseReentry, config.extraDays);

    QWidget window;
    window.setObjectName(QStringLiteral("start"));
    window.setWindowTitle(QStringLiteral("Velk - prova dei moduli di calcolo"));
    QtPrompter prompter(&window);

    auto *layout = new QHBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    auto *drug = new QComboBox(&window);
    drug->addItems({QStringLiteral("warfarin"), QStringLiteral("acenocumarolo")});
    auto *dose = new QLineEdit(QStringLiteral("35"), &window);
    auto *previous = new QLineEdit(QStringLiteral("2,4"), &window);
    auto *last = new QLineEdit(QStringLiteral("3,8"), &window);
    auto *age = new QLineEdit(QStringLiteral("72"), &window);
    auto *target = new QLineEdit(QStringLiteral("2,5"), &window);
    auto *name = new QLineEdit(QStringLiteral("Rossi Mario"), &window);
    form->addRow(QStringLiteral("farmaco"), drug);
    form->addRow(QStringLiteral("DOSE settimanale"), dose);
    form->addRow(QStringLiteral("precedente valore INR"), previous);
    form->addRow(QStringLiteral("nuovo valore INR"), last);
    form->addRow(QStringLiteral("Eta' dell'assistito"), age);
    form->addRow(QStringLiteral("target INR"), target);
    form->addRow(QStringLiteral("nome"), name);
    auto *run = new QPushButton(QStringLiteral("Genera Prospetto (F5)"), &window);
    auto *entry = new QPushButton(QStringLiteral("Calcola dose settimanale (F4)"), &window);
    form->addRow(run);
    form->addRow(entry);
    auto *status = new QLabel(&window);
    form->addRow(status);
    auto *report = new QPlainTextEdit(&window);
    report->setObjectName(QStringLiteral("rtf1"));
    report->setMinimumSize(520, 560);
    report->setTabStopDistance(150);
    layout->addWidget(report, 1);

    CalculationSetup setup;
    setup.state = &state;
    setup.model = &model;
    setup.config = &config;
    setup.tables = &tables;
    setup.prompter = &prompter;
    setup.clock = &clock;
    CalculationRunner runner(setup, &window);

    auto calculate = [&] {
        state.drug = drug->currentIndex() == 0 ? DrugKind::Warfarin : DrugKind::Acenocoumarol;
        report->clear();
        CalcInputs in;
        in.dose = dose->text();
        in.previous_inr = previous->text();
        in.last_inr = last->text();
        in.age = age->text();
        in.target = target->text();
        in.name = name->text();
        const BrainOutcome out = runner.calculate(in);
        if (out.check.previous_inr_text)
            previous->setText(*out.check.previous_inr_text);
        if (!out.status_line.isEmpty())
            status->setText(out.status_line);
        if (out.report_ready)
            report->setPlainText(QString(runner.report().text())
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    };
    auto enterDose = [&] {
        state.drug = drug->currentIndex() == 0 ? DrugKind::Warfarin : DrugKind::Acenocoumarol;
        if (const std::optional<float> weekly = runner.enterWeeklyDose()) {
            state.current_dose = *weekly;
            dose->setText(NumberFormat::general(*weekly, config.decimalSeparator));
            previous->setFocus();
        }
    };
    QObject::connect(run, &QPushButton::clicked, calculate);
    QObject::connect(entry, &QPushButton::clicked, enterDose);
    QObject::connect(last, &QLineEdit::returnPressed, calculate);
    new QShortcut(QKeySequence(Qt::Key_F5), &window, calculate);
    new QShortcut(QKeySequence(Qt::Key_F4), &window, enterDose);

    window.resize(1000, 640);
    window.show();
    return app.exec();
}
