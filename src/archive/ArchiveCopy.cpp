#include "ArchiveCopy.h"

#include "ArchiveDb.h"
#include "ArchiveLocation.h"
#include "BatchInsert.h"
#include "Database.h"
#include "Prompter.h"
#include "SqlDate.h"
#include "SqliteFunctions.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <limits>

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
// precision still matches. A day that is not a date is compared as its text.
struct ReadingKey {
    int patient = 0;      ///< the patient's id, numbered in the order first seen
    qint64 day = 0;       ///< the Julian day, or the number of a text that is no date
    bool dayIsText = false;
    qint64 inr = 0;       ///< thousandths
    bool inrIsNull = false;

    friend bool operator==(const ReadingKey &, const ReadingKey &) = default;
};

size_t qHash(const ReadingKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.patient, k.day, k.dayIsText, k.inr, k.inrIsNull);
}

bool fail(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// What a copy takes: a patient whose id the target lacks (with a doctor code, only one
// saved by that doctor or by nobody), a reading the target has none of the same patient,
// day and INR of. Both the row-by-row copy and the one SQLite runs itself ask here, so
// they decide alike.
class CopyRules {
public:
    explicit CopyRules(const std::optional<QString> &doctorCode) : m_doctorCode(doctorCode) {}

    void knowPatient(const QString &id) { m_ids.insert(id); }
    /// Room for this many readings, known and taken, without growing on the way.
    void expectReadings(qint64 count) { m_readings.reserve(qsizetype(count)); }
    void knowReading(const QVariant &id, const QVariant &date, const QVariant &inr)
    {
        m_readings.insert(key(id, date, inr));
    }

    bool takesPatient(const QString &id, const QVariant &doctor)
    {
        if (id.isEmpty() || m_ids.contains(id))
            return false;
        if (m_doctorCode) {
            const QString code = doctor.toString().trimmed();
            if (!code.isEmpty() && code != *m_doctorCode)
                return false; // saved by another doctor of the practice
        }
        m_ids.insert(id);
        return true;
    }

    /// A patient both archives hold takes the source's row when its last control is
    /// later than the target's: a drug or a range changed on the other side comes along.
    bool updatesPatient(const QString &id, const QVariant &lastCheck) const
    {
        const auto target = m_targetLastCheck.constFind(id);
        if (target == m_targetLastCheck.constEnd())
            return false;
        const QDate source = sqlDate(lastCheck);
        return source.isValid() && (!target->isValid() || source > *target);
    }

    bool takesReading(const QVariant &id, const QVariant &date, const QVariant &inr)
    {
        if (m_doctorCode && !m_ids.contains(id.toString()))
            return false;
        // One look into the table, not two: it may hold millions.
        const qsizetype before = m_readings.size();
        m_readings.insert(key(id, date, inr));
        return m_readings.size() != before;
    }

    // What the target holds already.
    bool learnTarget(const QSqlDatabase &to, QString *error)
    {
        QSqlQuery present(to);
        present.setForwardOnly(true);
        // An archive made elsewhere may lack the last control: its patients are never
        // replaced then.
        const bool lastCheck = to.record(QStringLiteral("clienti")).contains(QStringLiteral("last_check"));
        if (!present.exec(lastCheck ? QStringLiteral("SELECT id, last_check FROM clienti")
                                    : QStringLiteral("SELECT id FROM clienti")))
            return fail(error, present);
        while (present.next()) {
            knowPatient(present.value(0).toString());
            if (lastCheck)
                m_targetLastCheck.insert(present.value(0).toString(), sqlDate(present.value(1)));
        }
        if (present.lastError().isValid())
            return fail(error, present);
        QSqlQuery known(to);
        known.setForwardOnly(true);
        if (!known.exec(QStringLiteral("SELECT id, data, valore FROM rilievi")))
            return fail(error, known);
        while (known.next())
            knowReading(known.value(0), known.value(1), known.value(2));
        if (known.lastError().isValid())
            return fail(error, known);
        return true;
    }

private:
    // Numbers instead of texts: two million readings are held for the length of a copy.
    ReadingKey key(const QVariant &id, const QVariant &date, const QVariant &inr)
    {
        ReadingKey k;
        k.patient = number(m_patientNumbers, id.toString());
        const QDate day = sqlDate(date);
        k.dayIsText = !day.isValid();
        k.day = k.dayIsText ? number(m_dayTexts, date.toString()) : day.toJulianDay();
        k.inrIsNull = inr.isNull();
        k.inr = k.inrIsNull ? 0 : qRound64(inr.toDouble() * 1000.0);
        return k;
    }

    static int number(QHash<QString, int> &numbers, const QString &text)
    {
        const auto found = numbers.constFind(text);
        if (found != numbers.constEnd())
            return *found;
        const int n = int(numbers.size());
        numbers.insert(text, n);
        return n;
    }

    std::optional<QString> m_doctorCode;
    QSet<QString> m_ids;
    QHash<QString, QDate> m_targetLastCheck; ///< the patients the target held before the copy
    QHash<QString, int> m_patientNumbers;
    QHash<QString, int> m_dayTexts;
    QSet<ReadingKey> m_readings;
};

// The columns of `table` that both archives have (all but `skip`), as the source names
// them, with the target's field of each.
struct SharedColumns {
    QList<int> sourceIndex;
    QStringList names;
    QList<QSqlField> targetField;

    SharedColumns(const QSqlRecord &source, const QSqlRecord &target, const QString &skip)
    {
        for (int i = 0; i < source.count(); ++i) {
            const QString name = source.fieldName(i);
            const int t = target.indexOf(name);
            if (t < 0 || name.compare(skip, Qt::CaseInsensitive) == 0)
                continue;
            sourceIndex << i;
            names << target.fieldName(t);
            targetField << target.field(t);
        }
    }

    QVariantList values(const QSqlQuery &row) const
    {
        QVariantList out;
        out.reserve(sourceIndex.size());
        for (int k = 0; k < sourceIndex.size(); ++k)
            out << forColumn(row.value(sourceIndex[k]), targetField[k]);
        return out;
    }

    QString list(const QSqlDatabase &db) const
    {
        QStringList quoted;
        for (const QString &n : names)
            quoted << db.driver()->escapeIdentifier(n, QSqlDriver::FieldName);
        return quoted.join(QStringLiteral(", "));
    }

    /// "a = ?, b = ?" for an UPDATE of these columns, or "a = s.a, ..." from the row
    /// called `source`.
    QString assignments(const QSqlDatabase &db, const QString &source = {}) const
    {
        QStringList parts;
        for (const QString &n : names) {
            const QString name = db.driver()->escapeIdentifier(n, QSqlDriver::FieldName);
            parts << name + QStringLiteral(" = ") + (source.isEmpty() ? QStringLiteral("?") : source + QLatin1Char('.') + name);
        }
        return parts.join(QStringLiteral(", "));
    }
};

// Row by row, between any two archives: the target's own prepared statements, many rows
// a statement, in the caller's transaction.
bool copyRows(const QSqlDatabase &from, const QSqlDatabase &to, CopyRules &rules, ArchiveCopy::Counts &counts,
              QString *error)
{
    if (!rules.learnTarget(to, error))
        return false;

    QSqlQuery patients(from);
    patients.setForwardOnly(true);
    if (!patients.exec(QStringLiteral("SELECT * FROM clienti")))
        return fail(error, patients);
    const QSqlRecord patientColumns = patients.record();
    const int idColumn = patientColumns.indexOf(QStringLiteral("id"));
    const int doctorColumn = patientColumns.indexOf(QStringLiteral("res_txt_1"));
    const int lastCheckColumn = patientColumns.indexOf(QStringLiteral("last_check"));
    const SharedColumns patientShared(patientColumns, to.record(QStringLiteral("clienti")), QString());
    const SharedColumns patientUpdate(patientColumns, to.record(QStringLiteral("clienti")), QStringLiteral("id"));
    BatchInsert addPatient(to, QStringLiteral("clienti"), patientShared.names);
    if (!addPatient.isValid(error))
        return false;
    const bool canUpdate = lastCheckColumn >= 0 && !patientUpdate.names.isEmpty();
    QSqlQuery update(to);
    if (canUpdate && !update.prepare(QStringLiteral("UPDATE clienti SET %1 WHERE id = ?")
                                                     .arg(patientUpdate.assignments(to))))
        return fail(error, update);
    while (patients.next()) {
        const QString id = patients.value(idColumn).toString();
        if (canUpdate && rules.updatesPatient(id, patients.value(lastCheckColumn))) {
            const QVariantList values = patientUpdate.values(patients);
            for (const QVariant &v : values)
                update.addBindValue(v);
            update.addBindValue(id);
            if (!update.exec())
                return fail(error, update);
            ++counts.updated;
            continue;
        }
        if (!rules.takesPatient(id, doctorColumn < 0 ? QVariant() : patients.value(doctorColumn)))
            continue;
        if (!addPatient.add(patientShared.values(patients), error))
            return false;
    }
    if (patients.lastError().isValid())
        return fail(error, patients);
    if (!addPatient.flush(error))
        return false;
    counts.patients = int(addPatient.written());

    QSqlQuery source(from);
    source.setForwardOnly(true);
    if (!source.exec(QStringLiteral("SELECT * FROM rilievi ORDER BY codice")))
        return fail(error, source);
    const QSqlRecord readingColumns = source.record();
    const int rid = readingColumns.indexOf(QStringLiteral("id"));
    const int rdate = readingColumns.indexOf(QStringLiteral("data"));
    const int rinr = readingColumns.indexOf(QStringLiteral("valore"));
    // The target numbers its own readings.
    const SharedColumns readingShared(readingColumns, to.record(QStringLiteral("rilievi")), QStringLiteral("codice"));
    BatchInsert addReading(to, QStringLiteral("rilievi"), readingShared.names);
    if (!addReading.isValid(error))
        return false;
    while (source.next()) {
        if (!rules.takesReading(source.value(rid), source.value(rdate), source.value(rinr)))
            continue;
        if (!addReading.add(readingShared.values(source), error))
            return false;
    }
    if (source.lastError().isValid())
        return fail(error, source);
    if (!addReading.flush(error))
        return false;
    counts.readings = int(addReading.written());
    return true;
}

bool isSqliteFile(const ArchiveDb &archive)
{
    return !archive.database().dialect().isPostgres() && archive.location() != QLatin1String(":memory:");
}

// Between two SQLite files SQLite copies the rows itself (the source attached to the
// target's connection, INSERT ... SELECT), asking the same rules for each row through a
// function of ours: the same rows as row by row, without carrying every value through
// Qt. The rules need the readings in the order they were entered; should SQLite ever
// visit them otherwise, `outOfOrder` is set and nothing is kept, for the caller to copy
// row by row instead. Runs its own transaction.
bool copyInsideSqlite(ArchiveDb &from, ArchiveDb &to, CopyRules &rules, ArchiveCopy::Counts &counts,
                      bool *outOfOrder, QString *error)
{
    QSqlDatabase target = to.db();
    QSqlQuery q(target);
    if (!rules.learnTarget(target, error))
        return false;
    rules.expectReadings(from.database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toLongLong() +
                         to.database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toLongLong());
    if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS velk_source")))
        return fail(error, q);
    q.addBindValue(from.location());
    if (!q.exec())
        return fail(error, q);
    qint64 lastCodice = std::numeric_limits<qint64>::min();
    bool ok = false;
    // A copy writes far more pages than SQLite keeps by default: with a larger cache for
    // its length it does not write and read them back before the end.
    const QVariant cacheSize = to.database().scalar(QStringLiteral("PRAGMA cache_size"));
    QSqlQuery(target).exec(QStringLiteral("PRAGMA cache_size = -262144"));
    {
        SqliteScalarFunction patient(target, QStringLiteral("velk_copy_patient"), 2, [&rules](const QVariantList &a) {
            return QVariant(rules.takesPatient(a.at(0).toString(), a.at(1)));
        });
        SqliteScalarFunction newer(target, QStringLiteral("velk_copy_newer"), 2, [&rules](const QVariantList &a) {
            return QVariant(rules.updatesPatient(a.at(0).toString(), a.at(1)));
        });
        SqliteScalarFunction reading(target, QStringLiteral("velk_copy_reading"), 4, [&](const QVariantList &a) {
            const qint64 codice = a.at(3).toLongLong();
            if (codice <= lastCodice)
                *outOfOrder = true;
            lastCodice = codice;
            return QVariant(!*outOfOrder && rules.takesReading(a.at(0), a.at(1), a.at(2)));
        });
        const QSqlDatabase source = from.db();
        const SharedColumns patientColumns(source.record(QStringLiteral("clienti")),
                                           target.record(QStringLiteral("clienti")), QString());
        const SharedColumns patientUpdate(source.record(QStringLiteral("clienti")),
                                          target.record(QStringLiteral("clienti")), QStringLiteral("id"));
        const bool hasLastCheck = source.record(QStringLiteral("clienti")).contains(QStringLiteral("last_check")) &&
                                  target.record(QStringLiteral("clienti")).contains(QStringLiteral("last_check"));
        const SharedColumns readingColumns(source.record(QStringLiteral("rilievi")),
                                           target.record(QStringLiteral("rilievi")), QStringLiteral("codice"));
        const bool hasDoctor = source.record(QStringLiteral("clienti")).contains(QStringLiteral("res_txt_1"));
        const QString patientList = patientColumns.list(target);
        const QString readingList = readingColumns.list(target);
        QSqlQuery insert(target);
        ok = patient.isValid() && newer.isValid() && reading.isValid() && target.transaction();
        // Into an empty table the readings go faster without its indexes, made again
        // afterwards from all the rows at once (each exactly as it was defined).
        QStringList indexes;
        if (ok && to.database().scalar(QStringLiteral("SELECT COUNT(*) FROM main.rilievi")).toLongLong() == 0) {
            ok = insert.exec(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' "
                                            "AND tbl_name = 'rilievi' AND sql IS NOT NULL"));
            QStringList names;
            while (ok && insert.next()) {
                names << insert.value(0).toString();
                indexes << insert.value(1).toString();
            }
            for (const QString &name : names)
                ok = ok && insert.exec(QStringLiteral("DROP INDEX main.%1")
                                           .arg(target.driver()->escapeIdentifier(name, QSqlDriver::TableName)));
        }
        // The patients both hold, where the source's last control is later: first, so
        // that the rows added below are not taken for them.
        if (ok && hasLastCheck) {
            ok = insert.exec(QStringLiteral("UPDATE main.clienti SET %1 FROM velk_source.clienti AS s "
                                            "WHERE s.id = main.clienti.id AND velk_copy_newer(s.id, s.last_check)")
                                 .arg(patientUpdate.assignments(target, QStringLiteral("s"))));
            if (ok)
                counts.updated = insert.numRowsAffected();
        }
        ok = ok && insert.exec(QStringLiteral("INSERT INTO main.clienti (%1) SELECT %1 FROM velk_source.clienti "
                                              "WHERE velk_copy_patient(id, %2) ORDER BY rowid")
                                   .arg(patientList, hasDoctor ? QStringLiteral("res_txt_1") : QStringLiteral("NULL")));
        if (ok)
            counts.patients = insert.numRowsAffected();
        ok = ok && insert.exec(QStringLiteral("INSERT INTO main.rilievi (%1) SELECT %1 FROM velk_source.rilievi "
                                              "WHERE velk_copy_reading(id, data, valore, codice) ORDER BY codice")
                                   .arg(readingList));
        if (ok)
            counts.readings = insert.numRowsAffected();
        for (const QString &index : indexes)
            ok = ok && insert.exec(index);
        if (!ok) {
            fail(error, insert);
            target.rollback();
        } else if (*outOfOrder) {
            target.rollback();
        } else if (!target.commit()) {
            ok = false;
            if (error)
                *error = target.lastError().text();
            target.rollback();
        }
    }
    QSqlQuery(target).exec(QStringLiteral("DETACH DATABASE velk_source"));
    if (cacheSize.isValid())
        QSqlQuery(target).exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize.toLongLong()));
    return ok && !*outOfOrder;
}

} // namespace

std::optional<ArchiveCopy::Counts> ArchiveCopy::copy(ArchiveDb &from, ArchiveDb &to,
                                                     const std::optional<QString> &doctorCode, QString *error)
{
    if (isSqliteFile(from) && isSqliteFile(to) &&
        QFileInfo(from.location()).canonicalFilePath() != QFileInfo(to.location()).canonicalFilePath()) {
        CopyRules rules(doctorCode);
        Counts counts;
        bool outOfOrder = false;
        // Whatever stops it leaves the target as it was: row by row then.
        if (copyInsideSqlite(from, to, rules, counts, &outOfOrder, error)) {
            to.refreshSearchKeys();
            return counts;
        }
    }
    QSqlDatabase target = to.db();
    if (!target.transaction()) {
        if (error)
            *error = target.lastError().text();
        return std::nullopt;
    }
    CopyRules rules(doctorCode);
    Counts counts;
    if (!copyRows(from.db(), target, rules, counts, error)) {
        target.rollback();
        return std::nullopt;
    }
    if (!target.commit()) {
        if (error)
            *error = target.lastError().text();
        target.rollback();
        return std::nullopt;
    }
    to.refreshSearchKeys();
    return counts;
}

QString ArchiveCopy::countsMessage(const Counts &counts)
{
    QString text = QStringLiteral("totale clienti aggiunti: ") + QString::number(counts.patients) +
                   QStringLiteral(" rilievi: ") + QString::number(counts.readings);
    if (counts.updated > 0)
        text += QStringLiteral("\nclienti aggiornati con dati più recenti: ") + QString::number(counts.updated);
    return text;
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
