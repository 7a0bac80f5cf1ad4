#include "MillewinOutbox.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDay = QStringLiteral("yyyy-MM-dd");

bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

} // namespace

std::optional<int> MillewinOutbox::enqueue(const PendingWriteBack &e, QString *error)
{
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO mw_outbox (accodato, paziente, rilievo, codice, pb_code, accertamenti, diario, "
            "data_open, data_upd, ora, inr_punto, inr_virgola, sommario, ac_out, ac_norma, testo_diario, "
            "inr_nt_code, tp_code, rowid1, rowid2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)"))) {
        fail(q, error);
        return std::nullopt;
    }
    q.addBindValue(e.queued.toString(kStamp));
    q.addBindValue(text(e.patientId));
    q.addBindValue(e.readingCodice);
    q.addBindValue(text(e.milleCodice));
    q.addBindValue(text(e.milleProblemCode));
    q.addBindValue(e.exams ? 1 : 0);
    q.addBindValue(e.diary ? 1 : 0);
    q.addBindValue(e.day.toString(kDay));
    q.addBindValue(e.stamp.toString(kStamp));
    q.addBindValue(text(e.hour));
    q.addBindValue(text(e.inrPoint));
    q.addBindValue(text(e.inrComma));
    q.addBindValue(text(e.summary));
    q.addBindValue(text(e.out));
    q.addBindValue(text(e.norma));
    q.addBindValue(text(e.diaryText));
    q.addBindValue(text(e.inrNtCode));
    q.addBindValue(text(e.tpMwinCode));
    q.addBindValue(text(e.rowId1));
    q.addBindValue(text(e.rowId2));
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    return q.lastInsertId().toInt();
}

std::optional<QList<PendingWriteBack>> MillewinOutbox::pending(QString *error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT numero, accodato, paziente, rilievo, codice, pb_code, accertamenti, diario, data_open, "
            "data_upd, ora, inr_punto, inr_virgola, sommario, ac_out, ac_norma, testo_diario, inr_nt_code, "
            "tp_code, rowid1, rowid2, tentativi, ultimo_errore FROM mw_outbox ORDER BY numero"))) {
        fail(q, error);
        return std::nullopt;
    }
    QList<PendingWriteBack> entries;
    while (q.next()) {
        PendingWriteBack e;
        int i = 0;
        auto next = [&] { return q.value(i++); };
        e.numero = next().toInt();
        e.queued = QDateTime::fromString(next().toString(), kStamp);
        e.patientId = next().toString();
        e.readingCodice = next().toInt();
        e.milleCodice = next().toString();
        e.milleProblemCode = next().toString();
        e.exams = next().toInt() != 0;
        e.diary = next().toInt() != 0;
        e.day = QDate::fromString(next().toString(), kDay);
        e.stamp = QDateTime::fromString(next().toString(), kStamp);
        e.hour = next().toString();
        e.inrPoint = next().toString();
        e.inrComma = next().toString();
        e.summary = next().toString();
        e.out = next().toString();
        e.norma = next().toString();
        e.diaryText = next().toString();
        e.inrNtCode = next().toString();
        e.tpMwinCode = next().toString();
        e.rowId1 = next().toString();
        e.rowId2 = next().toString();
        e.attempts = next().toInt();
        e.lastError = next().toString();
        entries.append(e);
    }
    return entries;
}

int MillewinOutbox::count() const
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT count(*) FROM mw_outbox")) && q.next() ? q.value(0).toInt() : 0;
}

bool MillewinOutbox::remove(int numero, QString *error)
{
    return exec(QStringLiteral("DELETE FROM mw_outbox WHERE numero = ?"), {numero}, error);
}

bool MillewinOutbox::setRowIds(int numero, const QString &rowId1, const QString &rowId2, QString *error)
{
    return exec(QStringLiteral("UPDATE mw_outbox SET rowid1 = ?, rowid2 = ? WHERE numero = ?"),
                {rowId1, rowId2, numero}, error);
}

bool MillewinOutbox::noteFailure(int numero, const QString &reason, QString *error)
{
    return exec(
        QStringLiteral("UPDATE mw_outbox SET tentativi = tentativi + 1, ultimo_errore = ? WHERE numero = ?"),
        {reason, numero}, error);
}

bool MillewinOutbox::exec(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        return fail(q, error);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() || fail(q, error);
}
