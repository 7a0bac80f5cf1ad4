#pragma once

#include "DrugKind.h"

#include <QChar>
#include <QString>

// What the confirmation window `conferma` computes; the window only shows it.

/// The proposal label: an increase, a reduction (with its minus sign) or no change.
QString confirmationProposalText(float variation, float current_dose, QChar separator = QLatin1Char(','));

/// One press of the down (`up` false) or up arrow on the typed variation `value`: a
/// step of 1 mg (acenocoumarol) or 1.25 mg (warfarin), never below minus the current
/// dose, and never past the program's ceiling (112 or 140 mg/week).
float confirmationArrow(float value, float current_dose, DrugKind drug, bool up);

/// A variation typed by the doctor, kept within the same bounds as the arrows: never
/// below minus the current dose, never past the ceiling of 112 (acenocoumarol) or 140
/// (warfarin) mg/week.
float confirmationBounded(float value, float current_dose, DrugKind drug);
