#include "SurgeryRestart.h"

#include "CalcState.h"
#include "DistributionTables.h"
#include "DoseEngine.h"
#include "EngineConfig.h"
#include "EngineFailure.h"
#include "Prompter.h"
#include "TabletCode.h"

float restartDefaultDose(DrugKind drug)
{
    // One tablet a day of the drug, as a new therapy starts.
    return drug == DrugKind::Acenocoumarol ? 28.0f : 35.0f;
}

RestartDoses dosi_ripresa(const RestartInputs &in, const DoseModel &model, const EngineConfig &config,
                          DistributionTableSource &tables, Prompter &prompter, const Clock *clock)
{
    RestartDoses out;
    // A patient with a low weekly dose keeps it: only a missing one takes the default.
    out.currentDose = in.storedDose > 0 ? in.storedDose : restartDefaultDose(in.drug);
    const float previous = in.previousInr < 1 ? 2.0f : in.previousInr;

    // The variation for an INR of 1.5, on a state of its own and without the
    // confirmation window: the main window's calculation is left as it was.
    CalcState state;
    state.drug = in.drug;
    state.no_quarters = in.noQuarters;
    state.target_inr = in.targetInr;
    state.range_min = in.rangeMin;
    state.range_max = in.rangeMax;
    state.current_dose = out.currentDose;
    state.previous_inr = previous;
    state.last_inr = 1.5f;
    state.age = in.age;
    state.stored_dose = in.storedDose;
    // The smallest useful step, as the calculation of the main window takes it.
    state.min_variation = in.drug == DrugKind::Acenocoumarol ? 1.0f : (in.noQuarters ? 2.5f : 1.25f);
    EngineConfig quiet = config;
    quiet.confirmCalculation = false;
    EngineServices services;
    services.prompter = &prompter;
    services.tables = &tables;
    services.clock = clock;
    DoseEngine engine(state, model, quiet, services);
    const float variation = engine.VARCALC(out.currentDose, previous, 1.5f, in.targetInr, in.age);
    if (state.cancelled)
        return out;
    out.newDose = out.currentDose + variation;

    // The very-low table of the drug: its codes are warfarin quarters or acenocoumarol
    // mg, each read with its own words.
    const bool warfarin = in.drug == DrugKind::Warfarin;
    out.table = DistributionTableSource::tableFor(
        warfarin && in.noQuarters ? QStringLiteral("VLQ") : QStringLiteral("VL"), in.drug);
    std::optional<DistributionRow> row;
    try {
        row = tables.firstAtLeast(out.table, out.newDose);
    } catch (const EngineFailure &e) {
        prompter.inform(e.text());
        return out;
    }
    if (!row || row->days.size() < 3) {
        prompter.inform(QStringLiteral("nd"));
        return out;
    }
    const AcenocoumarolTextSet set = in.fourMgOnly   ? AcenocoumarolTextSet::FourMgOnly
                                     : in.noQuarters ? AcenocoumarolTextSet::OneMg
                                                     : AcenocoumarolTextSet::Quarters;
    for (int day = 0; day < 3; ++day) {
        const QString code = row->days.at(day);
        out.codes << code;
        out.texts << (warfarin ? TabletCode::warfarin(code).text
                               : TabletCode::acenocoumarolMg(code, set).text);
    }
    out.ok = true;
    return out;
}
