#pragma once

#include <QString>

/// One numbered record of the configuration table `messaggi`.
struct ConfigRecord {
    int number = 0;
    bool found = false;     ///< false when the table has no record with this number
    bool switchOn = false;  ///< the record's `switch`
    QString testo;
    QString descrizione;
};
