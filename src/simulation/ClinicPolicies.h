#pragma once

#include "ServiceSnapshot.h"
#include "VirtualClinic.h"

/// The policies the clinic compares: the practice's model (`model`), a second service
/// database or an edited model (`compare`, when given), the simple published rule
/// (`simple_rule`) and the limit (`limit`), in this order.
QList<ClinicPolicy> clinicPolicies(std::shared_ptr<const ServiceSnapshot> model,
                                   std::shared_ptr<const ServiceSnapshot> compare = nullptr,
                                   bool withReferences = true);

/// The figures as a table for people (Italian), one column per policy.
QString clinicReport(const QList<PolicyFigures> &figures);
