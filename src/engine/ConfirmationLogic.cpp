#include "ConfirmationLogic.h"

#include "NumberFormat.h"

QString confirmationProposalText(float variation, float current_dose, QChar separator)
{
    if (variation > 0)
        return QStringLiteral("Velk propone un incremento della dose settimanale nella misura di ") +
               NumberFormat::pattern(variation, QStringLiteral("##0.0#"), separator);
    if (variation < 0)
        return QStringLiteral("Velk propone una riduzione della dose settimanale nella misura di ") +
               NumberFormat::pattern(variation, QStringLiteral("##0.0#"), separator);
    return QStringLiteral("Velk propone di lasciare invariata la dose  (") +
           NumberFormat::general(current_dose, separator) + QStringLiteral(")");
}

float confirmationArrow(float value, float current_dose, DrugKind drug, bool up)
{
    const float step = drug == DrugKind::Warfarin ? 1.25f : 1.0f;
    if (up)
        value += step;
    else
        value -= step;
    return confirmationBounded(value, current_dose, drug);
}

float confirmationBounded(float value, float current_dose, DrugKind drug)
{
    if (value < -current_dose)
        value = -current_dose;
    const float ceiling = drug == DrugKind::Warfarin ? 140.0f : 112.0f;
    if (current_dose + value > ceiling)
        value = ceiling - current_dose;
    return value;
}
