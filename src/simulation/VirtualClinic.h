#pragma once

#include "ClinicSettings.h"
#include "DosingPolicy.h"
#include "PatientEvents.h"
#include "PolicyFigures.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

/// A way of managing the patients, as the clinic compares them: its key in the figures,
/// its name for people, and how to make one instance for each thread.
struct ClinicPolicy {
    QString key;
    QString label;
    std::function<std::unique_ptr<DosingPolicy>()> make;
};

/// The virtual clinic: the same virtual patients, with the same events, managed by each
/// policy in turn for the chosen number of days, on every core.
class VirtualClinic {
public:
    VirtualClinic(ClinicSettings settings, QList<ClinicPolicy> policies);

    /// Runs every patient under every policy. `progress` (patients done, patients in
    /// all) is called from the calling thread about five times a second; `stop`, when
    /// set, ends the run early. Nothing when it was stopped.
    std::optional<QList<PolicyFigures>> run(const std::function<void(int, int)> &progress = {},
                                            const std::atomic<bool> *stop = nullptr) const;

    /// One patient under one policy (what each thread does).
    static PatientOutcome follow(DosingPolicy &policy, const PatientTraits &traits, const PatientEvents &events,
                                 const QDate &start, int days);

    const ClinicSettings &settings() const { return m_settings; }

private:
    ClinicSettings m_settings;
    QList<ClinicPolicy> m_policies;
};
