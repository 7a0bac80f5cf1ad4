#pragma once

#include "DrugKind.h"

// Rounding of a weekly dose (or of a variation of it) to what the tablets can give.
//
// Arithmetic follows the operands, as throughout the engine: single-precision values
// combine in single precision, and a decimal constant (1.25, 0.6) brings the expression
// to double precision. That keeps the quarter thresholds exact: 3.25 mg is 2.6 quarters
// of a tablet and rounds up, as the 0.6 rule says.

/// Rounds with quarter tablets of warfarin (multiples of 1.25 mg, up from 0.6 of a
/// quarter) or, for acenocoumarol, to whole mg (to half mg while the loaded patient's
/// stored dose is 7 mg/week or less, or no patient is loaded: `stored_dose` 0).
/// The magnitude is rounded; the sign is kept.
float arrotonda_dose(float dose, DrugKind drug, float stored_dose);

/// As `arrotonda_dose`, but warfarin goes to multiples of 2.5 mg (half tablets).
float arrotonda_dose_senza_quarti(float dose, DrugKind drug, float stored_dose);

/// A new weekly dose of acenocoumarol as its tablets give it: `arrotonda_dose`, except
/// that above 7 mg/week, where the whole-mg tables take over, a half mg is rounded to
/// whole mg as well (the half-mg steps belong to the low-dose table only).
float arrotonda_dose_acenocumarolo(float dose, float stored_dose);
