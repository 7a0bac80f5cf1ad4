#include "SurgeryProtocol.h"

QString surgerySchedule(int dosesADay)
{
    switch (dosesADay) {
    case 1:
        return QStringLiteral("alle 10 del mattino");
    case 2:
        return QStringLiteral("ogni 12 ore");
    case 3:
        return QStringLiteral("ogni 8 ore");
    default:
        return {};
    }
}

std::optional<SurgeryPlan> pianifica_intervento(SurgeryPlanInputs plan, const RestartInputs &restart,
                                                const SurgeryEngine &engine, const ProtocolPage &page)
{
    const RestartDoses doses =
        dosi_ripresa(restart, engine.model, engine.config, engine.tables, engine.prompter, engine.clock);
    if (!doses.ok)
        return std::nullopt;
    plan.restart = doses.texts;
    return SurgeryPlan::compila_referto(plan, page);
}
