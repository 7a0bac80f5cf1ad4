#pragma once

#include "CalcDialogs.h"
#include "CalcState.h"
#include "Clock.h"
#include "CommandLinePrompter.h"
#include "DosingPolicy.h"
#include "ServiceSnapshot.h"

#include <memory>

class DoseEngine;

/// Velk managing the patient: the therapy started with the standard scheme, then at
/// every control the calculation of `velk-cli calc` (brain and tr_dose on the practice's
/// model curves, tables and configuration, every window answered as a doctor who
/// accepts the proposals, low bleeding risk), the printed schedule taken day by day and
/// the control day the calculation proposes. One instance per thread.
class VelkPolicy : public DosingPolicy {
public:
    explicit VelkPolicy(std::shared_ptr<const ServiceSnapshot> service);
    ~VelkPolicy() override;

    DosingDecision start(const PatientTraits &patient, const QDate &date) override;
    DosingDecision decide(const ControlVisit &visit) override;

private:
    std::shared_ptr<const ServiceSnapshot> m_service;
    SnapshotTables m_tables;
    FixedClock m_clock;
    CommandLinePrompter m_prompter{false};
    AcceptingDialogs m_dialogs;
    CalcState m_state;
    std::unique_ptr<DoseEngine> m_engine;
};
