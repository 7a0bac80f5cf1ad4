#include "DoseRounding.h"

#include <cmath>

namespace {

float signOf(float v)
{
    return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

float roundAcenocoumarol(float dose, float stored_dose)
{
    const float s = signOf(dose);
    const float a = std::fabs(dose);
    const float whole = std::floor(a);
    const float fraction = a - whole;
    if (stored_dose <= 7)
        return fraction > 0.25 ? s * (whole + 0.5) : s * whole;
    return fraction >= 0.5 ? s * std::floor(a + 1) : s * whole;
}

} // namespace

float arrotonda_dose(float dose, DrugKind drug, float stored_dose)
{
    if (drug == DrugKind::Acenocoumarol)
        return roundAcenocoumarol(dose, stored_dose);
    const float s = signOf(dose);
    const float a = std::fabs(dose);
    if (a < 1.25)
        return a >= 0.625 ? float(s * 1.25) : 0.0f;
    const double quarters = a / 1.25;
    const double n = std::floor(quarters);
    const double r = quarters - n;
    return float(r >= 0.6 ? s * 1.25 * (n + 1) : s * 1.25 * n);
}

float arrotonda_dose_senza_quarti(float dose, DrugKind drug, float stored_dose)
{
    if (drug == DrugKind::Acenocoumarol)
        return roundAcenocoumarol(dose, stored_dose);
    const float s = signOf(dose);
    const float a = std::fabs(dose);
    if (a < 2.5)
        return a >= 1.25 ? float(s * 2.5) : 0.0f;
    const double n = std::floor(a / 2.5);
    const double r = a - 2.5 * n;
    return float(r >= 1.25 ? s * 2.5 * (n + 1) : s * 2.5 * n);
}

float arrotonda_dose_acenocumarolo(float dose, float stored_dose)
{
    const float rounded = roundAcenocoumarol(dose, stored_dose);
    if (std::fabs(rounded) <= 7)
        return rounded;
    // Rounded again from the dose itself, as a whole-mg patient's dose is.
    return roundAcenocoumarol(dose, 8);
}
