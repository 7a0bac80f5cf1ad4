#include "CalculationWorkflow.h"

#include "CalculationRunner.h"
#include "CuePlayer.h"
#include "DistributionTables.h"
#include "MainWindowUi.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "Session.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CalculationWorkflow::CalculationWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                                         ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_cues(cues), m_ui(ui), m_report(report)
{
    m_tables = std::make_unique<SqlDistributionTables>(session.service()->db());
    CalculationSetup setup;
    setup.state = &session.calc;
    setup.model = &session.model;
    setup.config = &session.config.engine;
    setup.tables = m_tables.get();
    setup.prompter = &prompter;
    setup.clock = &session.clock();
    setup.log = &session.log();
    setup.cues = &cues;
    setup.settings = &session.settings();
    if (!session.config.inputFontName.isEmpty()) {
        QFont f(session.config.inputFontName, session.config.inputFontSize);
        f.setBold(session.config.inputFontBold);
        f.setItalic(session.config.inputFontItalic);
        setup.inputFont = f;
    }
    m_runner = std::make_unique<CalculationRunner>(setup, window);
}

CalculationWorkflow::~CalculationWorkflow() = default;

void CalculationWorkflow::calculate()
{
    Session &s = m_session;
    s.calc.drug = m_ui.drug[1]->isChecked() ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    // A new calculation starts from an empty report area.
    m_report.clearReport();

    CalcInputs in;
    in.dose = m_ui.inputs[0]->text();
    in.previous_inr = m_ui.inputs[1]->text();
    in.last_inr = m_ui.inputs[2]->text();
    in.age = m_ui.inputs[3]->text();
    in.target = m_ui.target->text();
    in.name = m_ui.name->text();
    in.no_quarters = m_ui.noQuarters->isChecked();
    in.patient.loaded = s.pazienteCaricato;
    in.patient.sex = s.patient.sex;
    in.patient.four_mg_only = s.patient.fourMgOnly;
    in.patient.always_available = s.patient.alwaysAvailable;
    in.patient.last_reading_flag = s.patient.lastReading && s.patient.lastReading->resLog1;

    const BrainOutcome out = m_runner->calculate(in);
    if (out.check.previous_inr_text)
        m_ui.inputs[1]->setText(*out.check.previous_inr_text);
    if (!out.check.valid) {
        QWidget *focus = nullptr;
        switch (out.check.focus) {
        case InputField::Target: focus = m_ui.target; break;
        case InputField::Dose: focus = m_ui.inputs[0]; break;
        case InputField::PreviousInr: focus = m_ui.inputs[1]; break;
        case InputField::LastInr: focus = m_ui.inputs[2]; break;
        case InputField::Age: focus = m_ui.inputs[3]; break;
        case InputField::None: break;
        }
        if (focus)
            focus->setFocus();
        return;
    }
    m_cues.play(1);
    if (out.no_quarters_unchecked)
        m_ui.noQuarters->setChecked(false);
    if (!out.status_line.isEmpty())
        m_ui.hint->setText(out.status_line);
    if (out.report_ready) {
        m_report.present(m_runner->report());
        Q_EMIT reportComposed();
    }
}

void CalculationWorkflow::enterWeeklyDose()
{
    Session &s = m_session;
    s.calc.drug = m_ui.drug[1]->isChecked() ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    s.calc.no_quarters = m_ui.noQuarters->isChecked();
    if (const std::optional<float> weekly = m_runner->enterWeeklyDose()) {
        s.calc.current_dose = *weekly;
        m_ui.inputs[0]->setText(NumberFormat::general(*weekly, s.decimalSeparator()));
    }
    m_ui.inputs[1]->setFocus();
}
