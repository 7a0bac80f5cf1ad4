#include "SurgeryEntry.h"

#include "NumberFormat.h"

#include <algorithm>

SurgeryEntry SurgeryEntry::check(bool patientLoaded, const QString &previousInrText, const QString &ageText)
{
    SurgeryEntry e;
    if (!patientLoaded) {
        e.refusal = QStringLiteral(
            "funzione disponibile solo per pazienti in archivio e con un valore INR di riferimento");
        return e;
    }
    e.previousInr = std::max(0.0f, float(NumberFormat::parseOrZero(previousInrText)));
    e.age = float(NumberFormat::parseOrZero(ageText));
    if (e.previousInr == 0 || e.previousInr > 20) {
        e.refusal = QStringLiteral("valore INR inattendibile o fuori range");
        return e;
    }
    if (e.age < 18 || e.age > 105) {
        e.refusal = QStringLiteral("valore età inattendibile o fuori range");
        return e;
    }
    e.ok = true;
    return e;
}
