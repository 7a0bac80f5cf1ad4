#pragma once

#include "BleedingRisk.h"
#include "DrugKind.h"
#include "NextControl.h"

#include <QDate>
#include <QString>
#include <optional>

// The windows a calculation opens. Each collects the doctor's answer and returns it;
// the engine decides what follows. The real windows implement these; tests and the
// command line answer them directly.

/// What the confirmation window `conferma` shows.
struct ConfirmationRequest {
    float variation = 0; ///< the computed variation, already rounded to the tablets
    float current_dose = 0;
    QString explanation;
    int stability = 0; ///< the minimise switch is offered only at 3
    bool minimise_reentry = false;
    DrugKind drug = DrugKind::Warfarin;
};

/// The doctor's answer in `conferma`.
struct ConfirmationAnswer {
    enum class Choice {
        Accept,        ///< "Accetta dose calcolata e procedi "
        UserVariation, ///< "usa variazione impostata dall'utente"
        KeepPrevious,  ///< "mantieni la dose precedente "
        Cancel,        ///< "Annulla " or the close box
        Manual,        ///< "procedi al settaggio manuale della dose"
    };
    Choice choice = Choice::Cancel;
    float edited_variation = 0; ///< the variation typed, for UserVariation
    bool minimise_reentry = false;
};

class ConfirmationDialog {
public:
    virtual ~ConfirmationDialog() = default;
    virtual ConfirmationAnswer confirm(const ConfirmationRequest &request) = 0;
};

/// The bleeding-risk window `rischio`: the doctor's choice, or nothing when it was
/// closed without "Procedi".
class BleedingRiskDialog {
public:
    virtual ~BleedingRiskDialog() = default;
    virtual std::optional<BleedingRisk> chooseRisk(float last_inr, const QString &explanation) = 0;
};

/// The next-control window `controllo`: the chosen day ("fatto"), or nothing when the
/// calculation was cancelled ("annulla" or the close box).
class NextControlDialog {
public:
    virtual ~NextControlDialog() = default;
    virtual std::optional<QDate> chooseControl(const NextControlInputs &inputs,
                                               const NextControlProposal &proposal) = 0;
};

/// What the manual distribution window starts from.
struct ManualDistributionRequest {
    DrugKind drug = DrugKind::Warfarin;
    QString proposed_pattern; ///< first week of the table row ("" when there is none)
    float new_dose = 0;
    QDate today;
    QDate start_date;
    int interval_days = 0;
    int extra_days = 0;
    bool vitk_alert = false;
    bool very_high_inr = false;
    bool no_quarters = false;
    bool always_available = false; ///< the patient can come for a control on any day
    QString patient_name;
};

/// The doctor's answer in the manual distribution window.
struct ManualDistributionAnswer {
    enum class Outcome {
        Proceed,          ///< "procedi come indicato": the pattern below
        RestoreAutomatic, ///< "ripristina calcolo automatico": back to the tables
        Cancel,           ///< "annulla procedura", Esc, the close box
    };
    Outcome outcome = Outcome::Cancel;
    QString week_pattern;
    float new_dose = 0;
    int manual_days = 0;
    QDate next_control;
};

class ManualDistributionDialog {
public:
    virtual ~ManualDistributionDialog() = default;
    virtual ManualDistributionAnswer distribute(const ManualDistributionRequest &request) = 0;
};

/// The one-second "thinking..." window shown when no confirmation window is.
class ThinkingIndicator {
public:
    virtual ~ThinkingIndicator() = default;
    virtual void think() = 0;
};

/// The windows of one calculation; any may be missing, in which case the engine takes
/// the answer `AcceptingDialogs` would give.
struct CalcDialogs {
    ConfirmationDialog *confirmation = nullptr;
    BleedingRiskDialog *bleedingRisk = nullptr;
    NextControlDialog *nextControl = nullptr;
    ManualDistributionDialog *manual = nullptr;
    ThinkingIndicator *thinking = nullptr;
};

/// Answers every window as a doctor who accepts the proposals: the computed variation,
/// the given bleeding risk, the proposed control day; no manual distribution.
class AcceptingDialogs : public ConfirmationDialog,
                         public BleedingRiskDialog,
                         public NextControlDialog,
                         public ManualDistributionDialog,
                         public ThinkingIndicator {
public:
    explicit AcceptingDialogs(BleedingRisk risk = BleedingRisk::Low) : m_risk(risk) {}

    ConfirmationAnswer confirm(const ConfirmationRequest &request) override
    {
        return {ConfirmationAnswer::Choice::Accept, request.variation, request.minimise_reentry};
    }
    std::optional<BleedingRisk> chooseRisk(float, const QString &) override { return m_risk; }
    std::optional<QDate> chooseControl(const NextControlInputs &,
                                       const NextControlProposal &proposal) override
    {
        return proposal.proposed;
    }
    ManualDistributionAnswer distribute(const ManualDistributionRequest &) override
    {
        return {ManualDistributionAnswer::Outcome::RestoreAutomatic, {}, 0, 0, {}};
    }
    void think() override {}

    CalcDialogs all() { return {this, this, this, this, this}; }

private:
    BleedingRisk m_risk;
};
