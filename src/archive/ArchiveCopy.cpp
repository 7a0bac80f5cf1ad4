#include "ArchiveCopy.h"

#include "ArchiveDb.h"
#include "ArchiveLocation.h"
#include "Prompter.h"

#include <QDate>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// SQLite keeps yes/no as integers and dates as ISO text, PostgreSQL as boolean and
// date: a value is turned into what the target column holds before it is bound.
QVariant forColumn(const QVariant &value, const QSqlField &target)
{
    const QMetaType type = target.metaType();
    if (value.isNull())
        return QVariant(type);
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        return value;
    }
}

// The same reading in two archives: same patient, same day, same INR. The INR is
// compared to the thousandth, so a value stored once in single and once in double
// precision still matches.
QString readingKey(const QVariant &id, const QVariant &date, const QVariant &inr)
{
    const QDate day = date.toDate();
    const QString dayText = day.isValid() ? day.toString(Qt::ISODate) : date.toString();
    const QString inrText = inr.isNull() ? QString() : QString::number(qRound64(inr.toDouble() * 1000.0));
    return id.toString() + QChar(0x1f) + dayText + QChar(0x1f) + inrText;
}

// An INSERT of the source columns the target also has (all but `skip`), matched by name.
struct Insert {
    QSqlQuery query;
    QList<int> sourceIndex;
    QList<QSqlField> targetField;

    bool prepare(const QSqlDatabase &target, const QString &table, const QSqlRecord &source,
                 const QString &skip, QString *error)
    {
        const QSqlRecord columns = target.record(table);
        QStringList names;
        QStringList marks;
        for (int i = 0; i < source.count(); ++i) {
            const QString name = source.fieldName(i);
            const int t = columns.indexOf(name);
            if (t < 0 || name.compare(skip, Qt::CaseInsensitive) == 0)
                continue;
            names << target.driver()->escapeIdentifier(columns.fieldName(t), QSqlDriver::FieldName);
            marks << QStringLiteral("?");
            sourceIndex << i;
            targetField << columns.field(t);
        }
        query = QSqlQuery(target);
        if (!query.prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        return true;
    }

    bool run(const QSqlQuery &row, QString *error)
    {
        for (int k = 0; k < sourceIndex.size(); ++k)
            query.bindValue(k, forColumn(row.value(sourceIndex[k]), targetField[k]));
        if (!query.exec()) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        return true;
    }
};

bool fail(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

bool copyRows(const QSqlDatabase &from, const QSqlDatabase &to, const std::optional<QString> &doctorCode,
              ArchiveCopy::Counts &counts, QString *error)
{
    QSet<QString> ids;
    QSqlQuery present(to);
    present.setForwardOnly(true);
    if (!present.exec(QStringLiteral("SELECT id FROM clienti")))
        return fail(error, present);
    while (present.next())
        ids.insert(present.value(0).toString());

    QSqlQuery patients(from);
    patients.setForwardOnly(true);
    if (!patients.exec(QStringLiteral("SELECT * FROM clienti")))
        return fail(error, patients);
    const QSqlRecord patientColumns = patients.record();
    const int idColumn = patientColumns.indexOf(QStringLiteral("id"));
    const int doctorColumn = patientColumns.indexOf(QStringLiteral("res_txt_1"));
    Insert addPatient;
    if (!addPatient.prepare(to, QStringLiteral("clienti"), patientColumns, QString(), error))
        return false;
    while (patients.next()) {
        const QString id = patients.value(idColumn).toString();
        if (id.isEmpty() || ids.contains(id))
            continue;
        if (doctorCode) {
            const QString code =
                doctorColumn < 0 ? QString() : patients.value(doctorColumn).toString().trimmed();
            if (!code.isEmpty() && code != *doctorCode)
                continue; // saved by another doctor of the practice
        }
        if (!addPatient.run(patients, error))
            return false;
        ids.insert(id);
        ++counts.patients;
    }

    QSet<QString> readings;
    QSqlQuery known(to);
    known.setForwardOnly(true);
    if (!known.exec(QStringLiteral("SELECT id, data, valore FROM rilievi")))
        return fail(error, known);
    while (known.next())
        readings.insert(readingKey(known.value(0), known.value(1), known.value(2)));

    QSqlQuery source(from);
    source.setForwardOnly(true);
    if (!source.exec(QStringLiteral("SELECT * FROM rilievi ORDER BY codice")))
        return fail(error, source);
    const QSqlRecord readingColumns = source.record();
    const int rid = readingColumns.indexOf(QStringLiteral("id"));
    const int rdate = readingColumns.indexOf(QStringLiteral("data"));
    const int rinr = readingColumns.indexOf(QStringLiteral("valore"));
    Insert addReading;
    // The target numbers its own readings.
    if (!addReading.prepare(to, QStringLiteral("rilievi"), readingColumns, QStringLiteral("codice"), error))
        return false;
    while (source.next()) {
        if (doctorCode && !ids.contains(source.value(rid).toString()))
            continue;
        const QString key = readingKey(source.value(rid), source.value(rdate), source.value(rinr));
        if (readings.contains(key))
            continue;
        if (!addReading.run(source, error))
            return false;
        readings.insert(key);
        ++counts.readings;
    }
    return true;
}

} // namespace

std::optional<ArchiveCopy::Counts> ArchiveCopy::copy(ArchiveDb &from, ArchiveDb &to,
                                                     const std::optional<QString> &doctorCode, QString *error)
{
    QSqlDatabase target = to.db();
    if (!target.transaction()) {
        if (error)
            *error = target.lastError().text();
        return std::nullopt;
    }
    Counts counts;
    if (!copyRows(from.db(), target, doctorCode, counts, error)) {
        target.rollback();
        return std::nullopt;
    }
    if (!target.commit()) {
        if (error)
            *error = target.lastError().text();
        target.rollback();
        return std::nullopt;
    }
    return counts;
}

QString ArchiveCopy::countsMessage(const Counts &counts)
{
    return QStringLiteral("totale clienti aggiunti: ") + QString::number(counts.patients) +
           QStringLiteral(" rilievi: ") + QString::number(counts.readings);
}

void ArchiveCopy::aggiornaDaArchivioRemoto(Prompter &prompter, ArchiveDb &inUse,
                                           const ArchiveLocationState &location, const QString &doctorCode)
{
    if (prompter.ask(
            {QStringLiteral(
                 "E' stato richiesto di aggiornare il database LOCALE con dati originati dal SERVER ") +
                 location.recordedRemotePath + QStringLiteral("- Procedere?"),
             QStringLiteral("Importazione dati"), PromptButtons::YesNo, PromptIcon::None}) !=
        PromptAnswer::Yes)
        return;
    QString error;
    auto local = ArchiveDb::open(location.localArchivePath, &error);
    std::optional<Counts> counts;
    if (local)
        counts = copy(inUse, *local, doctorCode, &error);
    if (!counts) {
        prompter.inform(QStringLiteral("archivio locale non accessibile: nessun dato copiato\n") + error,
                        QStringLiteral("Importazione dati"), PromptIcon::Critical);
        return;
    }
    prompter.inform(countsMessage(*counts));
}

void ArchiveCopy::trasferisciSuArchivioRemoto(Prompter &prompter, ArchiveDb &inUse,
                                              const ArchiveLocationState &location)
{
    if (location.recordedRemotePath.trimmed().isEmpty()) {
        prompter.inform(
            QStringLiteral("Non è stato indicato alcun archivio remoto. Settare dal modulo configurazione"),
            QStringLiteral("Archivio non individuabile"), PromptIcon::Critical);
        return;
    }
    QString error;
    auto remote = ArchiveDb::open(location.recordedRemotePath, &error);
    std::optional<Counts> counts;
    if (remote)
        counts = copy(inUse, *remote, std::nullopt, &error);
    if (!counts) {
        prompter.inform(QStringLiteral("database remoto non accessibile\n") + error, QString(),
                        PromptIcon::Critical);
        return;
    }
    prompter.inform(countsMessage(*counts));
}
