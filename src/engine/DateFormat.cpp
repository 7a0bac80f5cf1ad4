#include "DateFormat.h"

#include <QStringList>

QString nomeGiorno(const QDate &date)
{
    static const char *const names[] = {"domenica", "lunedì",  "martedì", "mercoledì",
                                        "giovedì",  "venerdì", "sabato"};
    if (!date.isValid())
        return {};
    return QString::fromUtf8(names[date.dayOfWeek() % 7]); // Qt counts Monday 1 .. Sunday 7
}

QString nomeMese(int month)
{
    static const char *const names[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                        "maggio",    "giugno",   "luglio",   "agosto",
                                        "settembre", "ottobre",  "novembre", "dicembre"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]);
}

QString formatta_data(const QDate &date, const QString &mode)
{
    if (!date.isValid())
        return {};
    const QString shortForm = nomeGiorno(date) + QLatin1Char(' ') + QString::number(date.day()) +
                              QLatin1Char(' ') + nomeMese(date.month());
    if (mode == QLatin1String("S"))
        return shortForm;
    if (mode == QLatin1String("C"))
        return shortForm + QLatin1Char(' ') + QString::number(date.year());
    if (mode == QLatin1String("N"))
        return QStringLiteral("%1-%2-%3").arg(date.day()).arg(date.month()).arg(date.year());
    return {};
}
