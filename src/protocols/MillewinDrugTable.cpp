#include "MillewinDrugTable.h"

QList<HeparinProduct> MillewinNotConnected::search(const QString &, int, QString *error)
{
    if (error)
        *error = QStringLiteral("Millewin non collegato");
    return {};
}
