#pragma once

#include "CalcDialogs.h"
#include "CalcWindowServices.h"

#include <QPointer>
#include <optional>

class DoseEntryWindow;
class QWidget;

/// The real windows of a calculation: `conferma`, `rischio`, `controllo`,
/// `manual_stp_w`/`manual_stp_a` and the "thinking..." window, each shown modally over
/// `parent` when the engine asks; and the weekly dose entry windows of F4.
class QtCalcDialogs : public ConfirmationDialog,
                      public BleedingRiskDialog,
                      public NextControlDialog,
                      public ManualDistributionDialog,
                      public ThinkingIndicator {
public:
    explicit QtCalcDialogs(CalcWindowServices services, QWidget *parent = nullptr);
    ~QtCalcDialogs() override;

    /// The windows, for the engine.
    CalcDialogs dialogs() { return {this, this, this, this, this}; }
    const CalcWindowServices &services() const { return m_services; }

    ConfirmationAnswer confirm(const ConfirmationRequest &request) override;
    std::optional<BleedingRisk> chooseRisk(float last_inr, const QString &explanation) override;
    std::optional<QDate> chooseControl(const NextControlInputs &inputs,
                                       const NextControlProposal &proposal) override;
    ManualDistributionAnswer distribute(const ManualDistributionRequest &request) override;
    void think() override;

    /// F4: the weekly dose entry of the drug (`dose_w` made afresh each time, `dose_a`
    /// kept with its selections for the run). The weekly dose in mg/week, or nothing on
    /// Cancel, Esc or the close box: the main window then keeps the dose it had.
    std::optional<float> enterWeeklyDose(DrugKind drug, bool no_quarters);

    /// How long the "thinking..." window stays (tests shorten it).
    void setThinkingMilliseconds(int ms) { m_thinkingMs = ms; }

private:
    CalcWindowServices m_services;
    QWidget *m_parent;
    QPointer<DoseEntryWindow> m_doseA; ///< kept for the run
    int m_thinkingMs = 1000;
};
