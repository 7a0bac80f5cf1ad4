#include "OverduePatients.h"

#include "Database.h"
#include "NumberFormat.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace OverduePatients {

std::optional<QList<OverduePatient>> list(Database &archive, const QDate &today, int withinDays,
                                          QString *error)
{
    const QDate limit = today.addDays(withinDays);
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    // Each patient's latest reading with an INR by date, then by entry, found through the
    // index on (id, data, codice): one short seek a patient, not a sort of every reading.
    // PostgreSQL is told so in its own words (LATERAL): asked as on SQLite it reads every
    // reading into a hash to join them with the patients' latest numbers.
    if (archive.dialect().isPostgres())
        q.prepare(QStringLiteral(
            "SELECT c.id, c.cognome, c.nome, c.telefono, c.cellulare, c.ace, r.data, r.valore, r.next_check "
            "FROM clienti c CROSS JOIN LATERAL (SELECT l.data, l.valore, l.next_check FROM rilievi l "
            "WHERE l.id = c.id AND l.valore IS NOT NULL ORDER BY l.data DESC, l.codice DESC LIMIT 1) r "
            "WHERE c.status <> ? AND r.next_check IS NOT NULL AND r.next_check <= ? "
            "ORDER BY r.next_check, c.cognome, c.nome, c.id"));
    else
        q.prepare(QStringLiteral(
            "SELECT c.id, c.cognome, c.nome, c.telefono, c.cellulare, c.ace, r.data, r.valore, r.next_check "
            "FROM clienti c INNER JOIN rilievi r ON r.codice = (SELECT l.codice FROM rilievi l "
            "WHERE l.id = c.id AND l.valore IS NOT NULL ORDER BY l.data DESC, l.codice DESC LIMIT 1) "
            "WHERE c.status <> ? AND r.next_check IS NOT NULL AND r.next_check <= ? "
            "ORDER BY r.next_check, c.cognome, c.nome, c.id"));
    q.addBindValue(false);
    q.addBindValue(archive.dialect().isPostgres() ? QVariant(limit) : QVariant(limit.toString(Qt::ISODate)));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QList<OverduePatient> out;
    while (q.next()) {
        OverduePatient p;
        p.id = q.value(0).toString();
        p.cognome = q.value(1).toString();
        p.nome = q.value(2).toString();
        const QString phone = q.value(3).toString().trimmed();
        const QString mobile = q.value(4).toString().trimmed();
        p.telephone =
            phone.isEmpty() ? mobile : (mobile.isEmpty() ? phone : phone + QStringLiteral(" / ") + mobile);
        p.acenocoumarol = q.value(5).toBool();
        p.lastDate = sqlDate(q.value(6));
        p.lastInr = q.value(7).toDouble();
        p.nextCheck = sqlDate(q.value(8));
        if (!p.nextCheck.isValid())
            continue;
        p.daysOverdue = int(p.nextCheck.daysTo(today));
        out.append(p);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return out;
}

const QStringList &headings()
{
    static const QStringList list = {QStringLiteral("giorni di ritardo"),
                                     QStringLiteral("cognome e nome"),
                                     QStringLiteral("controllo previsto"),
                                     QStringLiteral("ultimo controllo"),
                                     QStringLiteral("ultimo INR"),
                                     QStringLiteral("farmaco"),
                                     QStringLiteral("telefono")};
    return list;
}

QStringList cells(const OverduePatient &p, QChar separator)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return {QString::number(p.daysOverdue),
            QString(p.cognome.trimmed() + QLatin1Char(' ') + p.nome.trimmed()).trimmed(),
            p.nextCheck.toString(format),
            p.lastDate.toString(format),
            NumberFormat::generalDouble(p.lastInr, separator),
            p.acenocoumarol ? QStringLiteral("acenocumarolo") : QStringLiteral("warfarin"),
            p.telephone};
}

QString html(const QList<OverduePatient> &patients, const QDate &today, int withinDays, QChar separator)
{
    QString out = QStringLiteral("<html><body><h3>Pazienti da richiamare al ") +
                  today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</h3>");
    if (withinDays > 0)
        out += QStringLiteral("<p>controllo scaduto o previsto entro %1 giorni</p>").arg(withinDays);
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    for (const QString &h : headings())
        out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>");
    for (const OverduePatient &p : patients) {
        out += QStringLiteral("<tr>");
        for (const QString &c : cells(p, separator))
            out += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table><p>pazienti: %1</p></body></html>").arg(patients.size());
}

} // namespace OverduePatients
