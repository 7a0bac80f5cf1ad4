#include "AdverseEvent.h"

#include "Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace AdverseEvents {

QVariant storedDate(const QSqlDatabase &db, const QDate &date)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return QVariant(date.startOfDay());
    return QVariant(date.toString(Qt::ISODate));
}

namespace {

const QString kColumns =
    QStringLiteral("rowid, id_cliente, data_evento, tipo_evento, descr_breve, event_descr, status");

QDate dateOf(const QVariant &v)
{
    // Dates are kept as ISO text in SQLite and as date/timestamp in PostgreSQL.
    const QDate d = v.toDate();
    if (d.isValid())
        return d;
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

AdverseEvent fromQuery(const QSqlQuery &q)
{
    AdverseEvent e;
    e.rowid = q.value(0).toInt();
    e.id_cliente = q.value(1).toString();
    e.data_evento = dateOf(q.value(2));
    e.tipo_evento = q.value(3).toString();
    e.descr_breve = q.value(4).toString();
    e.event_descr = q.value(5).toString();
    e.status = q.value(6).toString().trimmed();
    return e;
}

void prepareTexts(AdverseEvent &e)
{
    e.descr_breve = shortDescription(e.descr_breve);
    e.event_descr = description(e.event_descr);
    e.status = e.status.trimmed() == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("A");
}

} // namespace

const QList<AdverseEventType> &types()
{
    static const QList<AdverseEventType> list = {
        {QStringLiteral("episodio ischemico"), QStringLiteral("ISC"), QStringLiteral("EVENTO ISCHEMICO")},
        {QStringLiteral("episodio emorragico"), QStringLiteral("EMO"), QStringLiteral("EVENTO EMORRAGICO")},
        {QStringLiteral("introduzione nuovo farmaco"), QStringLiteral("NDR"),
         QStringLiteral("INTRODUZIONE NUOVO FARMACO")},
        {QStringLiteral("sospensione di farmaco "), QStringLiteral("SDR"),
         QStringLiteral("SOSPENSIONE FARMACO")},
        {QStringLiteral("effetto indesiderato della TAO"), QStringLiteral("IND"),
         QStringLiteral("EFFETTO INDESIDERATO TERAPIA")},
        {QStringLiteral("altro evento notevole non in elenco"), QStringLiteral("ALT"),
         QStringLiteral("EVENTO NON SPECIFICATO")},
    };
    return list;
}

int typeIndex(const QString &code)
{
    for (int i = 0; i < types().size(); ++i)
        if (types()[i].code == code)
            return i;
    return -1;
}

QString shortDescription(const QString &text)
{
    return text.left(20);
}

QString description(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("non disponibile") : text.left(255);
}

bool acceptableDate(const QDate &chosen, const QDate &today)
{
    return chosen.isValid() && today.daysTo(chosen) <= 1;
}

QString refusedDateMessage()
{
    return QStringLiteral("data non proponibile...");
}

QList<AdverseEvent> forPatient(const QSqlDatabase &archive, const QString &patientId, QString *error)
{
    QList<AdverseEvent> list;
    QSqlQuery q(archive);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM eventi WHERE id_cliente = ?").arg(kColumns));
    q.addBindValue(patientId);
    if (q.exec())
        while (q.next())
            list << fromQuery(q);
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        list.clear();
    }
    return list;
}

std::optional<AdverseEvent> find(const QSqlDatabase &archive, int rowid)
{
    QSqlQuery q(archive);
    q.prepare(QStringLiteral("SELECT %1 FROM eventi WHERE rowid = ?").arg(kColumns));
    q.addBindValue(rowid);
    if (q.exec() && q.next())
        return fromQuery(q);
    return std::nullopt;
}

namespace {

// A change of one event: run, and found.
bool done(QSqlQuery &q, QString *error)
{
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("l'evento non è più presente in archivio");
        return false;
    }
    return true;
}

} // namespace

int insert(const QSqlDatabase &archive, AdverseEvent e, QString *error)
{
    prepareTexts(e);
    QSqlQuery q(archive);
    const bool pg = archive.driverName() == QLatin1String("QPSQL");
    q.prepare(
        QStringLiteral(
            "INSERT INTO eventi (id_cliente, data_evento, tipo_evento, descr_breve, event_descr, status) "
            "VALUES (?, ?, ?, ?, ?, ?)") +
        (pg ? QStringLiteral(" RETURNING rowid") : QString()));
    q.addBindValue(e.id_cliente);
    q.addBindValue(storedDate(archive, e.data_evento));
    q.addBindValue(e.tipo_evento);
    q.addBindValue(e.descr_breve);
    q.addBindValue(e.event_descr);
    q.addBindValue(e.status);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    if (pg)
        return q.next() ? q.value(0).toInt() : 0;
    return q.lastInsertId().toInt();
}

bool update(const QSqlDatabase &archive, AdverseEvent e, QString *error)
{
    if (e.rowid <= 0)
        return false;
    prepareTexts(e);
    QSqlQuery q(archive);
    q.prepare(QStringLiteral(
        "UPDATE eventi SET data_evento = ?, tipo_evento = ?, descr_breve = ?, event_descr = ?, "
        "status = ? WHERE rowid = ?"));
    q.addBindValue(storedDate(archive, e.data_evento));
    q.addBindValue(e.tipo_evento);
    q.addBindValue(e.descr_breve);
    q.addBindValue(e.event_descr);
    q.addBindValue(e.status);
    q.addBindValue(e.rowid);
    return done(q, error);
}

bool remove(const QSqlDatabase &archive, int rowid, QString *error)
{
    QSqlQuery q(archive);
    q.prepare(QStringLiteral("DELETE FROM eventi WHERE rowid = ?"));
    q.addBindValue(rowid);
    return done(q, error);
}

std::optional<QString> controlla_eventi(Database &archive, const QString &patientId, QString *error)
{
    std::optional<QString> mark;
    if (error)
        error->clear();
    archive.select(
        QStringLiteral("SELECT descr_breve, data_evento FROM eventi WHERE id_cliente = ? AND status = 'A' "
                       "ORDER BY data_evento, rowid"),
        {patientId},
        [&mark](const QSqlQuery &q) {
            if (!mark)
                mark = q.value(0).toString() + QStringLiteral(" == ") +
                       dateOf(q.value(1)).toString(QStringLiteral("dd/MM/yyyy"));
        },
        error);
    return mark;
}

} // namespace AdverseEvents
