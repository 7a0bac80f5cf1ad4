/*
 * Wires the main window's start-up setup into a dose engine whose questions are answered by the
 * real calculation windows. The window services are copied from the setup, and the engine is built
 * over the shared state, model, config and tables. Calculations go to the engine, and the F4 dose
 * entry goes to the windows.
 */
#include "CalculationRunner.h"

#include "EngineConfig.h"

namespace {

CalcWindowServices windowServices(const CalculationSetup &s)
{
    CalcWindowServices w;
    w.prompter = s.prompter;
    w.cues = s.cues;
    w.log = s.log;
    w.settings = s.settings;
    w.clock = s.clock;
    // Without a config, the decimal separator defaults to a comma.
    w.decimalSeparator = s.config ? s.config->decimalSeparator : QLatin1Char(',');
    w.inputFont = s.inputFont;
    w.openHelp = s.openHelp;
    return w;
}

} // namespace

CalculationRunner::CalculationRunner(const CalculationSetup &setup, QWidget *parent)
    : m_setup(setup), m_windows(windowServices(setup), parent)
{
    Q_ASSERT(setup.state && setup.model && setup.config && setup.tables && setup.prompter);
    // The engine is handed the windows' dialogs, so its questions open the real calculation
    // windows.
    m_engine = std::make_unique<DoseEngine>(
        *setup.state, *setup.model, *setup.config,
        EngineServices{setup.prompter, setup.tables, setup.clock, setup.log, setup.cues},
        m_windows.dialogs());
}

void CalculationRunner::useDialogs(CalcDialogs dialogs)
{
    // The state, model, config and tables are still the setup's own, so the new engine carries on
    // over the same calculation state.
    m_engine = std::make_unique<DoseEngine>(
        *m_setup.state, *m_setup.model, *m_setup.config,
        EngineServices{m_setup.prompter, m_setup.tables, m_setup.clock, m_setup.log, m_setup.cues}, dialogs);
}

BrainOutcome CalculationRunner::calculate(const CalcInputs &inputs)
{
    return m_engine->brain(inputs);
}

std::optional<float> CalculationRunner::enterWeeklyDose()
{
    const CalcState &s = *m_setup.state;
    // Both the drug and the no-quarters flag come from the shared state, so the window matches the
    // current patient's tablets.
    return m_windows.enterWeeklyDose(s.drug, s.no_quarters);
}
