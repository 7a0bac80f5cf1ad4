#include "IssuedReports.h"

#include "Database.h"
#include "NumberFormat.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace IssuedReports {

std::optional<QList<IssuedReport>> forDay(Database &archive, const QDate &day, bool byId, QString *error)
{
    QSqlQuery q(archive.db());
    q.setForwardOnly(true);
    // Entry order is the order of the readings' numbers.
    q.prepare(QStringLiteral("SELECT c.cognome, c.nome, c.nascita, r.valore FROM clienti c "
                             "INNER JOIN rilievi r ON c.id = r.id WHERE r.data = ? ORDER BY ") +
              (byId ? QStringLiteral("r.id, r.codice") : QStringLiteral("r.codice")));
    q.addBindValue(archive.dialect().isPostgres() ? QVariant(day) : QVariant(day.toString(Qt::ISODate)));
    QList<IssuedReport> out;
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next())
        out.append(
            {q.value(0).toString(), q.value(1).toString(), sqlDate(q.value(2)),
             q.value(3).isNull() ? std::nullopt : std::optional<double>(q.value(3).toDouble())});
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return out;
}

QStringList lines(const QList<IssuedReport> &reports, bool withInr, QChar separator)
{
    QStringList out;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const IssuedReport &r = reports.at(i);
        // A name longer than 20 characters is written whole.
        QString line = QString::number(i + 1) + QLatin1Char('\t') +
                       r.birth.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\t') +
                       r.cognome.leftJustified(20) + QLatin1Char('\t');
        if (withInr)
            line += r.nome.leftJustified(20) + (r.inr ? NumberFormat::generalDouble(*r.inr, separator) : QString());
        else
            line += r.nome;
        out << line;
    }
    return out;
}

QString exportText(const QStringList &lines, const QDate &day, const QString &doctor)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString ruler = QString(60, QLatin1Char('='));
    QString text = QStringLiteral("Referti TAO rilasciati il ") + day.toString(QStringLiteral("dd/MM/yyyy")) +
                   crlf + ruler + crlf;
    for (const QString &l : lines)
        text += l + crlf;
    return text + ruler + crlf + doctor;
}

} // namespace IssuedReports
