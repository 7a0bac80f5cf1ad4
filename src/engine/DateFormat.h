#pragma once

#include <QDate>
#include <QString>

/// Italian weekday name, Sunday first as the report counts them ("domenica" ...).
QString nomeGiorno(const QDate &date);
/// Italian month name, "gennaio" to "dicembre" (1 to 12); empty outside.
QString nomeMese(int month);

/// The dates of the report: mode "S" "lunedì 5 marzo", "C" "lunedì 5 marzo 2007",
/// "N" "5-3-2007"; any other mode, or an invalid date, gives an empty text.
QString formatta_data(const QDate &date, const QString &mode);
