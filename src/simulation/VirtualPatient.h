#pragma once

#include "LinearStep.h"
#include "PatientTraits.h"

/// A patient on warfarin as the Hamberg et al. 2007 model describes him: the S-warfarin
/// amounts in the gut and in the two compartments, and the two transit chains of the
/// INR response. Time moves in steps of one hour; the kinetics and the chains are
/// stepped exactly (their equations are linear), the drug effect within a step is taken
/// as the mean of its values at both ends (within 1 % of a fine integration).
class VirtualPatient {
public:
    explicit VirtualPatient(const PatientTraits &traits);

    const PatientTraits &traits() const { return m_traits; }

    /// A dose of racemic warfarin (mg) taken now.
    void takeDose(double mg);
    /// Length of a step: times and doses fall on whole hours.
    static constexpr int StepHours = 1;

    /// Moves time on by `hours` (a multiple of `StepHours`).
    void advance(int hours);
    /// The INR now, without measurement error.
    double inr() const;
    /// S-warfarin concentration now (mg/L).
    double concentration() const { return m_pk[1] / m_traits.centralVolume; }

    /// Multiplies the patient's EC50 from now on (1 = his own sensitivity; below 1 more
    /// sensitive, as with an interacting drug; above 1 less, as with a diet rich in
    /// vitamin K).
    void setSensitivityFactor(double factor);
    double sensitivityFactor() const { return m_sensitivity; }

    /// The INR at steady state on `mgPerDay`, from the mean S-warfarin concentration
    /// (what the dose gives over a day, cleared at the patient's clearance).
    static double steadyStateInr(const PatientTraits &traits, double mgPerDay, double sensitivityFactor = 1);
    /// The daily dose whose steady state is `targetInr` (the patient's true maintenance
    /// dose); 0 when the target is at or below his baseline INR.
    static double maintenanceDose(const PatientTraits &traits, double targetInr, double sensitivityFactor = 1);

private:
    double input(double concentration) const; ///< 1 - drug effect, the chains' inflow

    PatientTraits m_traits;
    double m_sensitivity = 1;
    double m_ec50Gamma = 0;
    LinearStep<3> m_pkStep;
    LinearStep<7> m_pdStep;
    std::array<double, 3> m_pk{};  ///< gut, central, peripheral (mg)
    std::array<double, 7> m_pd{};  ///< short chain 1..6, long chain
    double m_lastInput = 1;
};
