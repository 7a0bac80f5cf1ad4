#include "ArchiveSync.h"

#include "ArchiveDb.h"
#include "Database.h"
#include "SchemaManager.h"
#include "TaskConnection.h"
#include "TaskControl.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <system_error>

namespace {

const QString kPartner = QStringLiteral("velk_partner");

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The columns of a table of one schema of the connection, as that file names them;
// empty for a missing table, nothing when the file cannot be read as a database.
std::optional<QStringList> columnsOf(const QSqlDatabase &db, const QString &schema, const QString &table,
                                     QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoted(schema), quoted(table)))) {
        setError(error, q.lastError().databaseText());
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// The local file's columns that the partner has too, by name, in the local order;
// derived columns (the search's foldings) are made again by each file itself.
QStringList sharedColumns(const QStringList &local, const QStringList &partner, const QString &skip)
{
    QStringList shared;
    for (const QString &name : local) {
        if (name.endsWith(QLatin1String("_fold"), Qt::CaseInsensitive) ||
            name.compare(skip, Qt::CaseInsensitive) == 0 || !partner.contains(name, Qt::CaseInsensitive))
            continue;
        shared << name;
    }
    return shared;
}

QString list(const QStringList &names, const QString &prefix = {})
{
    QStringList out;
    for (const QString &n : names)
        out << prefix + quoted(n);
    return out.join(QStringLiteral(", "));
}

// An index of `rilievi` that starts with (id, data): the readings of a patient on a day
// are then found without reading the patient's other readings.
bool hasReadingKeyIndex(const QSqlDatabase &db, const QString &schema)
{
    QSqlQuery indexes(db);
    if (!indexes.exec(QStringLiteral("PRAGMA %1.index_list(rilievi)").arg(quoted(schema))))
        return false;
    QStringList names;
    while (indexes.next())
        names << indexes.value(1).toString();
    for (const QString &name : names) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA %1.index_info(%2)").arg(quoted(schema), quoted(name))))
            continue;
        QStringList columns;
        while (info.next())
            columns << info.value(2).toString().toLower();
        if (columns.size() >= 2 && columns.at(0) == QLatin1String("id") && columns.at(1) == QLatin1String("data"))
            return true;
    }
    return false;
}

class Merge {
public:
    explicit Merge(const QSqlDatabase &db) : m_db(db), m_q(db) {}

    bool exec(const QString &sql, int *changed = nullptr)
    {
        if (!m_q.exec(sql))
            return false;
        if (changed)
            *changed = m_q.numRowsAffected();
        return true;
    }
    QString lastError() const { return m_q.lastError().text(); }
    void finish() { m_q.finish(); }

    // Replaces the rows of `to` whose patient has a later `last_check` in `from`.
    bool updateLater(const QString &from, const QString &to, const QStringList &columns, int *changed)
    {
        QStringList set = columns;
        set.removeIf([](const QString &c) { return c.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0; });
        return exec(QStringLiteral("UPDATE %1.clienti AS t SET (%2) = (%3) FROM %4.clienti AS s "
                                   "WHERE s.id = t.id AND date(s.last_check) > date(t.last_check)")
                        .arg(quoted(to), list(set), list(set, QStringLiteral("s.")), quoted(from)),
                    changed);
    }

    // Adds to `to` the patients of `from` whose id it lacks.
    bool addMissingPatients(const QString &from, const QString &to, const QStringList &columns, int *changed)
    {
        return exec(QStringLiteral("INSERT INTO %1.clienti (%2) SELECT %3 FROM %4.clienti AS s "
                                   "WHERE s.id IS NOT NULL AND s.id <> '' AND "
                                   "NOT EXISTS (SELECT 1 FROM %1.clienti AS t WHERE t.id = s.id) ORDER BY s.rowid")
                        .arg(quoted(to), list(columns), list(columns, QStringLiteral("s.")), quoted(from)),
                    changed);
    }

    // Where the patients and days of `schema`'s readings can be looked up quickly: the
    // table itself when an index leads with them, a copy of them with one otherwise.
    bool readingKeys(const QString &schema, QString *keys)
    {
        if (hasReadingKeyIndex(m_db, schema)) {
            *keys = quoted(schema) + QStringLiteral(".rilievi");
            return true;
        }
        const QString table = QStringLiteral("velk_sync_keys_") + schema;
        *keys = QStringLiteral("temp.") + table;
        return exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT id, data FROM %2.rilievi").arg(table, quoted(schema))) &&
               exec(QStringLiteral("CREATE INDEX temp.%1_key ON %1 (id, data)").arg(table));
    }

    // Notes which readings of `from` have no reading of the same patient and day in
    // `keys`: the first entered of each patient and day.
    bool chooseMissingReadings(const QString &from, const QString &keys, const QString &chosen)
    {
        return exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT MIN(r.codice) AS codice FROM %2.rilievi AS r "
                                   "WHERE r.id IS NOT NULL AND r.id <> '' AND "
                                   "NOT EXISTS (SELECT 1 FROM %3 AS k WHERE k.id = r.id AND k.data IS r.data) "
                                   "GROUP BY r.id, r.data")
                        .arg(chosen, quoted(from), keys));
    }

    // In the order of their days. A reading received older than one the file had keeps
    // its new number: the program takes a patient's latest reading by date.
    bool addReadings(const QString &from, const QString &to, const QStringList &columns, const QString &chosen,
                     int *changed)
    {
        return exec(QStringLiteral("INSERT INTO %1.rilievi (%2) SELECT %2 FROM %3.rilievi "
                                   "WHERE codice IN (SELECT codice FROM temp.%4) ORDER BY data, codice")
                        .arg(quoted(to), list(columns), quoted(from), chosen),
                    changed);
    }

    // Adds to `to` the events of `from` it has none exactly like.
    bool addMissingEvents(const QString &from, const QString &to, int *changed)
    {
        const QString same = QStringLiteral("t.id_cliente = s.id_cliente AND t.data_evento IS s.data_evento AND "
                                            "t.tipo_evento IS s.tipo_evento AND t.descr_breve IS s.descr_breve AND "
                                            "t.event_descr IS s.event_descr");
        return exec(QStringLiteral("INSERT INTO %1.eventi (id_cliente, data_evento, tipo_evento, descr_breve, "
                                   "event_descr, status) SELECT id_cliente, data_evento, tipo_evento, descr_breve, "
                                   "event_descr, status FROM %2.eventi AS s WHERE s.id_cliente IS NOT NULL AND "
                                   "NOT EXISTS (SELECT 1 FROM %1.eventi AS t WHERE %3) ORDER BY s.rowid")
                        .arg(quoted(to), quoted(from), same),
                    changed);
    }

    // The rows of `to` about to be replaced by a later row of `from`, with the clinical
    // values that differ.
    bool replacedRows(const QString &from, const QString &to, bool localReplaced,
                      QList<ArchiveSync::ReplacedPatient> *out)
    {
        QStringList columns;
        for (const Field &f : fields())
            columns << QStringLiteral("t.%1, s.%1").arg(QString::fromLatin1(f.column));
        if (!exec(QStringLiteral("SELECT s.id, s.completo, %1 FROM %2.clienti AS t JOIN %3.clienti AS s "
                                 "ON s.id = t.id WHERE date(s.last_check) > date(t.last_check) "
                                 "ORDER BY s.completo, s.id")
                      .arg(columns.join(QStringLiteral(", ")), quoted(to), quoted(from))))
            return false;
        while (m_q.next()) {
            ArchiveSync::ReplacedPatient p;
            p.id = m_q.value(0).toString();
            p.name = m_q.value(1).toString().trimmed();
            p.localReplaced = localReplaced;
            for (int i = 0; i < int(fields().size()); ++i) {
                const QVariant before = m_q.value(2 + 2 * i);
                const QVariant after = m_q.value(3 + 2 * i);
                const QString column = QString::fromLatin1(fields()[size_t(i)].column);
                // Compared as the doctor reads them: 0 and NULL are both warfarin.
                if (ArchiveSync::valueText(column, before, QLatin1Char('.')) !=
                    ArchiveSync::valueText(column, after, QLatin1Char('.')))
                    p.changes.append({column, QString::fromUtf8(fields()[size_t(i)].label), before, after});
            }
            if (!p.changes.isEmpty())
                out->append(p);
        }
        return !m_q.lastError().isValid();
    }

    // Notes the readings of `readings` whose patient and day `records` recorded as deleted
    // after the reading was entered (a reading without its moment of entry predates them).
    bool chooseDeleted(const QString &records, const QString &readings, const QString &chosen)
    {
        return exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT DISTINCT r.rowid AS r "
                                   "FROM %2.rilievi_cancellati AS c JOIN %3.rilievi AS r "
                                   "ON r.id = c.id AND r.data IS c.data "
                                   "WHERE julianday(c.cancellato) > coalesce(julianday(r.inserito), 0)")
                        .arg(chosen, quoted(records), quoted(readings)));
    }

    bool deleteChosen(const QString &schema, const QString &chosen, int *changed)
    {
        return exec(QStringLiteral("DELETE FROM %1.rilievi WHERE rowid IN (SELECT r FROM temp.%2)")
                        .arg(quoted(schema), chosen),
                    changed);
    }

    // The newest record of deletions of `schema`, to tell apart the ones the merge writes.
    bool lastDeletion(const QString &schema, qint64 *last)
    {
        if (!exec(QStringLiteral("SELECT coalesce(MAX(rowid), 0) FROM %1.rilievi_cancellati").arg(quoted(schema))) ||
            !m_q.next())
            return false;
        *last = m_q.value(0).toLongLong();
        m_q.finish();
        return true;
    }

    // The records the file's own trigger wrote for the readings the merge deleted: the
    // deletion happened in the other file, at the moment recorded there, which the merge
    // of the records brings.
    bool forgetRecordsAfter(const QString &schema, qint64 last)
    {
        return exec(QStringLiteral("DELETE FROM %1.rilievi_cancellati WHERE rowid > %2").arg(quoted(schema)).arg(last));
    }

    // Adds to `to` the records of deletions of `from` it has none exactly like.
    bool mergeDeletions(const QString &from, const QString &to, int *changed)
    {
        return exec(QStringLiteral("INSERT INTO %1.rilievi_cancellati (id, data, cancellato) "
                                   "SELECT s.id, s.data, s.cancellato FROM %2.rilievi_cancellati AS s "
                                   "WHERE NOT EXISTS (SELECT 1 FROM %1.rilievi_cancellati AS t WHERE t.id IS s.id "
                                   "AND t.data IS s.data AND t.cancellato IS s.cancellato) ORDER BY s.rowid")
                        .arg(quoted(to), quoted(from)),
                    changed);
    }

    // The search's foldings of the rows added or renamed, in a file that keeps them.
    bool refreshFoldings(const QString &schema, const QStringList &columns)
    {
        for (const char *c : {"completo_fold", "cognome_fold", "nome_fold"})
            if (!columns.contains(QString::fromLatin1(c), Qt::CaseInsensitive))
                return true;
        return exec(QStringLiteral("UPDATE %1.clienti SET completo_fold = velk_fold(completo), "
                                   "cognome_fold = velk_fold(cognome), nome_fold = velk_fold(nome) "
                                   "WHERE completo_fold IS NULL")
                        .arg(quoted(schema)));
    }

private:
    struct Field {
        const char *column;
        const char *label;
    };
    // The values of a patient row that change his treatment or whether he is followed.
    static const std::vector<Field> &fields()
    {
        static const std::vector<Field> list = {{"min", "range minimo"},
                                                {"max", "range massimo"},
                                                {"target", "target"},
                                                {"ace", "farmaco"},
                                                {"res_log_1", "senza quarti di compressa"},
                                                {"res_log_3", "solo compresse da 4 mg"},
                                                {"status", "stato"},
                                                {"diagnosi", "indicazione"}};
        return list;
    }

    QSqlDatabase m_db;
    QSqlQuery m_q;
};

// The local archive with the partner attached, for as long as it lives.
class Pair {
public:
    bool open(const QString &local, const QString &partner, QString *error)
    {
        if (ArchiveSync::sameFile(local, partner))
            return setError(error, ArchiveSync::sameFileMessage());
        if (!QFileInfo(partner).isFile())
            return setError(error, QStringLiteral("file non trovato: ") + partner);
        m_db = Database::openSqlite(local, true, error);
        if (!m_db)
            return false;
        QSqlQuery q(m_db->db());
        // The lists of both files' readings that a merge compares are sorted in memory,
        // not written to a scratch file and read back: seconds on a large archive.
        q.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        q.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + kPartner))
            return setError(error, q.lastError().text());
        q.addBindValue(partner);
        if (!q.exec())
            return setError(error, QStringLiteral("il file scelto non è un archivio di Velk (") +
                                       q.lastError().databaseText() + QStringLiteral(")"));
        m_attached = true;
        return true;
    }
    ~Pair() { close(); }
    void close()
    {
        if (m_attached)
            QSqlQuery(m_db->db()).exec(QStringLiteral("DETACH DATABASE ") + kPartner);
        m_attached = false;
        m_db.reset();
        m_local.clear();
        m_partner.clear();
    }
    QSqlDatabase db() const { return m_db->db(); }
    Database &database() const { return *m_db; }

    // The schema migration `schema` has received, 0 for a file of another program.
    int version(const QString &schema) const
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM %1.velk_schema").arg(quoted(schema))) || !q.next())
            return 0;
        return q.value(0).toInt();
    }

    // The columns of both files, or why the partner cannot be merged.
    bool readColumns(QString *error)
    {
        QString readError;
        for (const QString &table : {QStringLiteral("clienti"), QStringLiteral("rilievi")}) {
            const auto local = columnsOf(db(), QStringLiteral("main"), table, &readError);
            const auto partner = columnsOf(db(), kPartner, table, &readError);
            if (!local || !partner)
                return setError(error, QStringLiteral("il file scelto non è un archivio di Velk (") + readError +
                                           QStringLiteral(")"));
            if (partner->isEmpty())
                return setError(error, QStringLiteral("il file scelto non è un archivio di Velk (manca la tabella ") +
                                           table + QStringLiteral(")"));
            m_local.append(*local);
            m_partner.append(*partner);
        }
        QStringList missing;
        int split = 0;
        for (const QString &required : ArchiveSync::requiredColumns()) {
            const QString table = required.section(QLatin1Char('.'), 0, 0);
            const QString column = required.section(QLatin1Char('.'), 1);
            split = table == QLatin1String("clienti") ? 0 : 1;
            if (!m_partner[split].contains(column, Qt::CaseInsensitive))
                missing << required;
            if (!m_local[split].contains(column, Qt::CaseInsensitive))
                return setError(error, QStringLiteral("l'archivio locale non ha la colonna ") + required);
        }
        if (!missing.isEmpty())
            return setError(error, QStringLiteral("il file scelto non ha le colonne che servono a Velk: ") +
                                       missing.join(QStringLiteral(", ")));
        return true;
    }
    const QStringList &local(int table) const { return m_local[table]; }
    const QStringList &partner(int table) const { return m_partner[table]; }

private:
    std::unique_ptr<Database> m_db;
    bool m_attached = false;
    QList<QStringList> m_local;
    QList<QStringList> m_partner;
};

} // namespace

bool ArchiveSync::sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).constData()),
                                                  std::filesystem::path(QFile::encodeName(b).constData()), error);
    if (!error)
        return same;
    // One of them does not exist (yet): then only the spelling of the path can tell.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

const QStringList &ArchiveSync::requiredColumns()
{
    static const QStringList columns = [] {
        QStringList c;
        for (const char *name :
             {"id",         "cognome",     "nome",        "mille_import", "completo",      "nascita",
              "sesso",      "indirizzo",   "cap",         "comune",       "provincia",     "telefono",
              "cellulare",  "email",       "diagnosi",    "data_avvio",   "min",           "target",
              "max",        "commenti",    "ace",         "res_log_1",    "res_log_2",     "res_log_3",
              "status",     "mille_codice", "mille_userid", "mille_pb_code", "res_txt_1",   "res_edit_1",
              "res_num_2",  "res_nun_3",   "last_check",  "last_inr",     "referto"})
            c << QStringLiteral("clienti.") + QString::fromLatin1(name);
        for (const char *name : {"codice", "id", "data", "valore", "dose_pre", "dose_new", "next_check",
                                 "intervallo", "referto", "res_log_1", "res_num_1", "res_txt_1"})
            c << QStringLiteral("rilievi.") + QString::fromLatin1(name);
        return c;
    }();
    return columns;
}

std::optional<QString> ArchiveSync::refusal(const QString &local, const QString &partner)
{
    QString error;
    Pair pair;
    if (!pair.open(local, partner, &error) || !pair.readColumns(&error))
        return error;
    return std::nullopt;
}

namespace {

// Both files opened and checked, each brought up to this Velk's schema first: the record
// of deletions and the moment each reading was entered are needed on both sides.
bool prepare(Pair &pair, const QString &local, const QString &partner, QString *error)
{
    if (!pair.open(local, partner, error) || !pair.readColumns(error))
        return false;
    const int latest = int(SchemaManager::migrations(SchemaManager::Kind::Archive).size());
    QStringList outdated;
    if (pair.version(QStringLiteral("main")) < latest)
        outdated << local;
    if (pair.version(kPartner) < latest)
        outdated << partner;
    if (outdated.isEmpty())
        return true;
    pair.close();
    for (const QString &path : outdated) {
        QString why;
        if (!ArchiveDb::open(path, &why))
            return setError(error, QStringLiteral("impossibile aggiornare il file %1 alla versione di questo "
                                                  "programma: %2")
                                       .arg(path, why));
    }
    return pair.open(local, partner, error) && pair.readColumns(error);
}

} // namespace

std::optional<ArchiveSync::Counts> ArchiveSync::run(const QString &local, const QString &partner,
                                                    QString *error, bool withEvents, TaskControl *control)
{
    Pair pair;
    if (control)
        control->phase(QStringLiteral("apertura dei due archivi"));
    if (!prepare(pair, local, partner, error))
        return std::nullopt;
    // A stop interrupts the statement running; the transaction then leaves both as they were.
    const ConnectionInterrupter interrupter(pair.database(), control);
    const int steps = withEvents ? 7 : 6;
    auto step = [control, steps](int n, const char *text) {
        return !control || control->goOn(n, steps, QString::fromUtf8(text));
    };
    const QString L = QStringLiteral("main");
    const QString P = kPartner;
    const QStringList patientColumns = sharedColumns(pair.local(0), pair.partner(0), QString());
    const QStringList readingColumns = sharedColumns(pair.local(1), pair.partner(1), QStringLiteral("codice"));

    QSqlDatabase db = pair.db();
    Merge m(db);
    Counts counts;
    // One transaction over both files: SQLite commits them together or neither.
    if (!m.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        setError(error, m.lastError());
        return std::nullopt;
    }
    QString readingKeysL, readingKeysP;
    qint64 lastDeletionL = 0, lastDeletionP = 0;
    const bool ok =
        // The rows about to be replaced with other clinical values, for the doctor to see.
        step(0, "confronto dei pazienti") && m.replacedRows(P, L, true, &counts.replaced) &&
        m.replacedRows(L, P, false, &counts.replaced) && step(1, "aggiornamento dei pazienti") &&
        // Patients present in both: the later last_check wins, in both directions. Each
        // update leaves the pair equal, so the second finds only the other side's later rows.
        m.updateLater(L, P, patientColumns, &counts.patientsUpdatedPartner) &&
        m.updateLater(P, L, patientColumns, &counts.patientsUpdatedLocal) &&
        m.addMissingPatients(L, P, patientColumns, &counts.patientsToPartner) &&
        m.addMissingPatients(P, L, patientColumns, &counts.patientsToLocal) &&
        step(2, "rilievi cancellati") &&
        // Deleted readings: what each side deleted is chosen before either deletes
        // anything, then the records of deletions become the same in both.
        m.lastDeletion(L, &lastDeletionL) && m.lastDeletion(P, &lastDeletionP) &&
        m.chooseDeleted(L, P, QStringLiteral("velk_sync_gone_partner")) &&
        m.chooseDeleted(P, L, QStringLiteral("velk_sync_gone_local")) &&
        m.deleteChosen(P, QStringLiteral("velk_sync_gone_partner"), &counts.readingsDeletedPartner) &&
        m.deleteChosen(L, QStringLiteral("velk_sync_gone_local"), &counts.readingsDeletedLocal) &&
        m.forgetRecordsAfter(L, lastDeletionL) && m.forgetRecordsAfter(P, lastDeletionP) &&
        m.mergeDeletions(L, P, &counts.deletionsToPartner) &&
        m.mergeDeletions(P, L, &counts.deletionsToLocal) &&
        // Readings: what each side lacks is chosen before either receives anything.
        step(3, "confronto dei rilievi") && m.readingKeys(L, &readingKeysL) &&
        m.readingKeys(P, &readingKeysP) &&
        m.chooseMissingReadings(L, readingKeysP, QStringLiteral("velk_sync_to_partner")) &&
        m.chooseMissingReadings(P, readingKeysL, QStringLiteral("velk_sync_to_local")) &&
        step(4, "copia dei rilievi") &&
        m.addReadings(L, P, readingColumns, QStringLiteral("velk_sync_to_partner"),
                      &counts.readingsToPartner) &&
        m.addReadings(P, L, readingColumns, QStringLiteral("velk_sync_to_local"), &counts.readingsToLocal) &&
        m.refreshFoldings(L, pair.local(0)) && m.refreshFoldings(P, pair.partner(0)) &&
        (!withEvents || (step(5, "eventi avversi") && m.addMissingEvents(L, P, &counts.eventsToPartner) &&
                         m.addMissingEvents(P, L, &counts.eventsToLocal))) &&
        step(steps - 1, "scrittura dei due archivi");
    // Past this point the merge is written whole, whatever the doctor asks.
    const bool commit = ok && (!control || control->passCommitPoint());
    if (!commit || !m.exec(QStringLiteral("COMMIT"))) {
        const bool stopped = control && control->stopRequested() && (!ok || !commit);
        setError(error, stopped ? stoppedMessage() : m.lastError());
        m.finish();
        m.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    return counts;
}
