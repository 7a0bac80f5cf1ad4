#pragma once

#include "SurgeryPlan.h"
#include "SurgeryRestart.h"

#include <optional>

class Clock;
class DistributionTableSource;
class DoseModel;
class ProtocolPage;
class Prompter;
struct EngineConfig;

/// What the engine's calculation and tables are reached through.
struct SurgeryEngine {
    const DoseModel &model;
    const EngineConfig &config;
    DistributionTableSource &tables;
    Prompter &prompter;
    const Clock *clock = nullptr;
};

/// How the injections are spaced for a number a day ("alle 10 del mattino", "ogni 12
/// ore", "ogni 8 ore"); empty outside 1 to 3.
QString surgerySchedule(int dosesADay);

/// ESEGUI once its checks are done: the restart doses after the operation, then the plan
/// of the eight days. Nothing when the restart cannot be read ("nd", a failed
/// calculation): the doctor has been told.
std::optional<SurgeryPlan> pianifica_intervento(SurgeryPlanInputs plan, const RestartInputs &restart,
                                                const SurgeryEngine &engine, const ProtocolPage &page);
