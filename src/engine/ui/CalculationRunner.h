#pragma once

#include "CalcWindowServices.h"
#include "DoseEngine.h"
#include "QtCalcDialogs.h"

#include <memory>
#include <optional>

/// What the main window hands over once, at start-up, to run its calculations.
struct CalculationSetup {
    CalcState *state = nullptr;                ///< the run's calculation state
    const DoseModel *model = nullptr;          ///< the model read at start-up
    const EngineConfig *config = nullptr;      ///< configuration records, print layout, separator
    DistributionTableSource *tables = nullptr; ///< e.g. SqlDistributionTables over the service database
    Prompter *prompter = nullptr;              ///< the main window's QtPrompter
    const Clock *clock = nullptr;
    const DiagnosticLog *log = nullptr;
    CuePlayer *cues = nullptr;
    Settings *settings = nullptr;                      ///< window placements
    std::optional<QFont> inputFont;                    ///< the configured font of the input boxes
    std::function<void(const QString &page)> openHelp; ///< help pages; default: the help folder
};

/// The main window's calculation: `brain` with the real windows (Enter, F5, the
/// toolbar), and the weekly dose entry of F4.
class CalculationRunner {
public:
    explicit CalculationRunner(const CalculationSetup &setup, QWidget *parent = nullptr);

    /// The whole calculation for the main window's inputs. The report, when one was
    /// made (`report_ready`), is `report()`.
    BrainOutcome calculate(const CalcInputs &inputs);
    /// The report of the last calculation.
    const CalcReport &report() const { return m_engine->report(); }

    /// F4: the dose entry window of the state's drug; the weekly dose in mg/week, or
    /// nothing when the doctor cancelled (the dose field then keeps what it had).
    std::optional<float> enterWeeklyDose();

    QtCalcDialogs &windows() { return m_windows; }
    /// Answers the calculation's windows with `dialogs` instead of the real windows
    /// (tests of the main window, which must not wait on a modal window).
    void useDialogs(CalcDialogs dialogs);
    DoseEngine &engine() { return *m_engine; }

private:
    CalculationSetup m_setup;
    QtCalcDialogs m_windows;
    std::unique_ptr<DoseEngine> m_engine;
};
