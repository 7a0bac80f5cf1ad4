#include "PatientRecord.h"

QString PatientRecord::completo() const
{
    return cognome.trimmed() + QLatin1Char(' ') + nome.trimmed();
}

std::optional<double> bodyMassIndex(double weight, double height)
{
    if (!(weight > 0) || !(height > 0))
        return std::nullopt;
    // Doctors type the height in metres (1.68) or in centimetres (168). Anything from 10
    // up is centimetres: a height of 100 cm is one metre, not a hundred.
    const double metres = height < 10 ? height : height / 100;
    return weight / (metres * metres);
}
