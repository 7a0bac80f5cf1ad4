#include "NextControl.h"

#include "DateFormat.h"

QList<CalendarLine> crea_calendario(const QDate &today)
{
    QList<CalendarLine> lines;
    for (int i = 1; i <= MaxControlDays; ++i) {
        const QDate d = today.addDays(i);
        lines.append({i, d, QString::number(i) + QLatin1Char('\t') + formatta_data(d, QStringLiteral("S"))});
    }
    return lines;
}

NextControlProposal calcola_nuova_data(const NextControlInputs &in)
{
    QString e = QStringLiteral("Il trend è stato definito \"") + in.stability_text +
                QStringLiteral("\"\r\n") + QStringLiteral("con controllo successivo previsto dopo ") +
                QString::number(in.interval_days) + QStringLiteral(" giorni \r\n");
    // The list of candidate days ends at 60: a longer interval is no day of it.
    QDate p = in.today.addDays(qMin(in.interval_days, MaxControlDays));
    const int w = p.dayOfWeek(); // taken once: a Saturday moves to Monday, not on again
    if (!in.always_available && !in.vitk_alert && !in.very_high_inr) {
        // Moved on to Monday, or back to Friday when Monday lies past the list.
        const bool forward = in.today.daysTo(p) + (w == Qt::Saturday ? 2 : 1) <= MaxControlDays;
        if (w == Qt::Saturday) {
            p = p.addDays(forward ? 2 : -1);
            e += forward ? QStringLiteral("Trattandosi di un sabato, l'appuntamento viene differito a ")
                         : QStringLiteral("Trattandosi di un sabato, l'appuntamento viene anticipato a ");
        }
        if (w == Qt::Sunday) {
            p = p.addDays(forward ? 1 : -2);
            e += forward ? QStringLiteral("Trattandosi di una domenica, l'appuntamento viene differito a ")
                         : QStringLiteral("Trattandosi di una domenica, l'appuntamento viene anticipato a ");
        }
    }
    NextControlProposal out;
    out.proposed = p;
    const qint64 days = in.today.daysTo(p);
    out.line = (days >= 1 && days <= MaxControlDays) ? int(days) : 0;
    out.dateText = formatta_data(p, QStringLiteral("S"));
    out.explanation = e + QLatin1Char(' ') + out.dateText;
    return out;
}
