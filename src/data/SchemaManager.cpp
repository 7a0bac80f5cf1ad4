#include "SchemaManager.h"

#include "CsvTable.h"
#include "DataFileCheck.h"
#include "Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace {

bool run(Database &db, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements)
        if (!db.exec(sql, {}, error))
            return false;
    return true;
}

bool archive1(Database &db, QString *error)
{
    const SqlDialect &d = db.dialect();
    const QString b = d.booleanType();
    const QString date = d.dateType();
    const QString single = d.singleType();
    const QString dbl = d.doubleType();
    const QString memo = d.longTextType();
    // The first six columns of clienti stay in this order: the patient list and the
    // copies between archives read them by position.
    return run(db,
               {QStringLiteral("CREATE TABLE clienti ("
                               "id %1 NOT NULL, cognome %2, nome %2, mille_import %3, "
                               "completo %1, nascita %4, sesso %5, indirizzo %2, cap %6, "
                               "comune %2, provincia %7, telefono %8, cellulare %8, email %2, "
                               "diagnosi %1, data_avvio %4, min %9, target %9, max %9, "
                               "commenti %10, ace %3, res_log_1 %3, res_log_2 %3, res_log_3 %3, "
                               "status %3, mille_codice %1, mille_userid %1, mille_pb_code %1, "
                               "res_txt_1 %1, res_edit_1 %1, res_num_2 %11, res_nun_3 %11, "
                               "last_check %4, last_inr %9, referto %10)")
                    .arg(d.textType(), d.textType(50), b, date, d.textType(1), d.textType(5),
                         d.textType(2), d.textType(25), single)
                    .arg(memo, dbl),
                QStringLiteral("CREATE UNIQUE INDEX clienti_primarykey ON clienti (id)"),
                QStringLiteral("CREATE INDEX clienti_mille_codice ON clienti (mille_codice)"),
                QStringLiteral("CREATE INDEX clienti_cognome_nome ON clienti (cognome, nome)"),
                QStringLiteral("CREATE TABLE rilievi (codice %1, id %2, data %3, valore %4, "
                               "dose_pre %4, dose_new %5, next_check %3, intervallo INTEGER, "
                               "referto %6, res_log_1 %7, res_num_1 %5, res_txt_1 %2)")
                    .arg(d.autoIncrementKey(), d.textType(), date, dbl, single, memo, b),
                QStringLiteral("CREATE INDEX rilievi_id ON rilievi (id)"),
                QStringLiteral("CREATE INDEX rilievi_data ON rilievi (data)")},
               error);
}

// The indexes the program's own queries use at the size of a group practice's archive.
// SQLite: the search and the order of the patient list compare stored foldings of the
// names (our folding function in an index expression or a trigger would make the file
// unwritable to any other SQLite tool); `refreshSearchKeys` fills them, a trigger forgets
// them when another program changes a name, and the queries fold a missing one on the
// spot. PostgreSQL: the search's lower(completo) prefix, and the readings of a patient in
// the order they were entered. Both: the adverse events of a patient.
bool archive2(Database &db, QString *error)
{
    QStringList sql;
    if (db.dialect().isPostgres()) {
        sql << QStringLiteral("CREATE INDEX clienti_completo_lower ON clienti (lower(completo) text_pattern_ops)")
            << QStringLiteral("CREATE INDEX rilievi_id_codice ON rilievi (id, codice)");
    } else {
        // An archive made elsewhere may lack a name column; the list needs all three.
        const QSqlRecord columns = db.db().record(QStringLiteral("clienti"));
        for (const QString &name : {QStringLiteral("cognome"), QStringLiteral("nome"), QStringLiteral("completo")})
            if (!columns.contains(name))
                sql << QStringLiteral("ALTER TABLE clienti ADD COLUMN %1 TEXT").arg(name);
        sql << QStringLiteral("ALTER TABLE clienti ADD COLUMN completo_fold TEXT")
            << QStringLiteral("ALTER TABLE clienti ADD COLUMN cognome_fold TEXT")
            << QStringLiteral("ALTER TABLE clienti ADD COLUMN nome_fold TEXT")
            << QStringLiteral("CREATE INDEX clienti_completo_fold ON clienti (completo_fold)")
            << QStringLiteral("CREATE TRIGGER clienti_names_changed AFTER UPDATE OF completo, cognome, nome "
                              "ON clienti WHEN (NEW.completo IS NOT OLD.completo OR NEW.cognome IS NOT OLD.cognome "
                              "OR NEW.nome IS NOT OLD.nome) AND NEW.completo_fold IS OLD.completo_fold "
                              "AND NEW.cognome_fold IS OLD.cognome_fold AND NEW.nome_fold IS OLD.nome_fold "
                              "BEGIN UPDATE clienti SET completo_fold = NULL, cognome_fold = NULL, "
                              "nome_fold = NULL WHERE rowid = NEW.rowid; END");
    }
    if (db.hasTable(QStringLiteral("eventi")))
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS eventi_id_cliente ON eventi (id_cliente)");
    return run(db, sql, error) && SchemaManager::refreshSearchKeys(db, error);
}

// The latest reading of a patient is the latest by date, then by entry: loading and the
// coverage read a patient's readings in that order straight from this index.
bool archive3(Database &db, QString *error)
{
    return run(db, {QStringLiteral("CREATE INDEX rilievi_id_data_codice ON rilievi (id, data, codice)")}, error);
}

// Readings deleted stay deleted. Each reading carries the moment it was entered
// (`inserito`, UTC) and the archive keeps the patient and day of every reading deleted or
// moved to another patient or day (`rilievi_cancellati`, with the moment, UTC): the
// synchronisation with another archive deletes there what was deleted here after it was
// entered, instead of copying it back. The database keeps both itself, by triggers, so
// that no program writing the file can forget them. A reading deleted with its patient
// is not recorded: the patient, still in the other archive, comes back whole.
// The SQLite triggers use only SQLite's own functions: any SQLite tool can still write
// the file.
bool archive4(Database &db, QString *error)
{
    const SqlDialect &d = db.dialect();
    QStringList sql;
    sql << QStringLiteral("ALTER TABLE rilievi ADD COLUMN inserito %1").arg(d.dateTimeType())
        << QStringLiteral("CREATE TABLE rilievi_cancellati (id %1, data %2, cancellato %3 NOT NULL)")
               .arg(d.textType(), d.dateType(), d.dateTimeType())
        << QStringLiteral("CREATE INDEX rilievi_cancellati_id_data ON rilievi_cancellati (id, data)");
    if (d.isPostgres()) {
        const QString now = QStringLiteral("timezone('UTC', clock_timestamp())");
        sql << QStringLiteral("CREATE OR REPLACE FUNCTION velk_rilievi_inserito() RETURNS trigger "
                              "LANGUAGE plpgsql AS $$ BEGIN "
                              "IF TG_OP = 'INSERT' THEN "
                              "IF NEW.inserito IS NULL THEN NEW.inserito := %1; END IF; "
                              "ELSIF NEW.id IS DISTINCT FROM OLD.id OR NEW.data IS DISTINCT FROM OLD.data THEN "
                              "NEW.inserito := %1; "
                              "END IF; RETURN NEW; END $$")
                   .arg(now)
            << QStringLiteral("CREATE TRIGGER rilievi_inserito BEFORE INSERT OR UPDATE OF id, data ON rilievi "
                              "FOR EACH ROW EXECUTE FUNCTION velk_rilievi_inserito()")
            << QStringLiteral("CREATE OR REPLACE FUNCTION velk_rilievi_cancellato() RETURNS trigger "
                              "LANGUAGE plpgsql AS $$ BEGIN "
                              "IF TG_OP = 'UPDATE' AND NOT (NEW.id IS DISTINCT FROM OLD.id "
                              "OR NEW.data IS DISTINCT FROM OLD.data) THEN RETURN NULL; END IF; "
                              "IF TG_OP = 'DELETE' AND NOT EXISTS (SELECT 1 FROM clienti WHERE id = OLD.id) "
                              "THEN RETURN NULL; END IF; "
                              "IF EXISTS (SELECT 1 FROM rilievi WHERE id = OLD.id "
                              "AND data IS NOT DISTINCT FROM OLD.data) THEN RETURN NULL; END IF; "
                              "INSERT INTO rilievi_cancellati (id, data, cancellato) VALUES (OLD.id, OLD.data, %1); "
                              "RETURN NULL; END $$")
                   .arg(now)
            << QStringLiteral("CREATE TRIGGER rilievi_cancellato AFTER DELETE OR UPDATE OF id, data ON rilievi "
                              "FOR EACH ROW EXECUTE FUNCTION velk_rilievi_cancellato()");
    } else {
        const QString now = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now')");
        // A day of the patient that still has a reading is no deleted day.
        const QString dayGone =
            QStringLiteral("NOT EXISTS (SELECT 1 FROM rilievi WHERE id = OLD.id AND data IS OLD.data)");
        sql << QStringLiteral("CREATE TRIGGER rilievi_inserito AFTER INSERT ON rilievi WHEN NEW.inserito IS NULL "
                              "BEGIN UPDATE rilievi SET inserito = %1 WHERE rowid = NEW.rowid; END")
                   .arg(now)
            << QStringLiteral("CREATE TRIGGER rilievi_cancellato AFTER DELETE ON rilievi "
                              "WHEN EXISTS (SELECT 1 FROM clienti WHERE id = OLD.id) AND %2 "
                              "BEGIN INSERT INTO rilievi_cancellati (id, data, cancellato) "
                              "VALUES (OLD.id, OLD.data, %1); END")
                   .arg(now, dayGone)
            << QStringLiteral("CREATE TRIGGER rilievi_spostato AFTER UPDATE OF id, data ON rilievi "
                              "WHEN NEW.id IS NOT OLD.id OR NEW.data IS NOT OLD.data "
                              "BEGIN UPDATE rilievi SET inserito = %1 WHERE rowid = NEW.rowid; "
                              "INSERT INTO rilievi_cancellati (id, data, cancellato) "
                              "SELECT OLD.id, OLD.data, %1 WHERE %2; END")
                   .arg(now, dayGone);
    }
    return run(db, sql, error);
}

// The patient list in the order it is shown, with every column it shows, straight from
// one index: the list of tens of thousands of active patients, made again each time the
// main window comes back, is read without sorting the table. PostgreSQL: also every
// reading in patient and date order with its INR and dose from an index alone (the
// statistics read them all), without a visit to the table for each.
bool archive5(Database &db, QString *error)
{
    if (db.dialect().isPostgres())
        return run(
            db,
            {QStringLiteral("CREATE INDEX clienti_lista ON clienti (lower(cognome), lower(nome), cognome, "
                            "nome) INCLUDE (status, id, completo, nascita, mille_import)"),
             QStringLiteral("CREATE INDEX rilievi_letture ON rilievi (id, data, codice) "
                            "INCLUDE (valore, dose_pre)")},
            error);
    const QStringList columns = {
        QStringLiteral("cognome_fold"), QStringLiteral("nome_fold"), QStringLiteral("cognome"),
        QStringLiteral("nome"),         QStringLiteral("status"),    QStringLiteral("id"),
        QStringLiteral("completo"),     QStringLiteral("nascita"),   QStringLiteral("mille_import")};
    // An archive made elsewhere without one of them is listed as before, by sorting.
    const QSqlRecord present = db.db().record(QStringLiteral("clienti"));
    for (const QString &c : columns)
        if (!present.contains(c))
            return true;
    return run(db,
               {QStringLiteral("CREATE INDEX clienti_lista ON clienti (%1)")
                    .arg(columns.join(QStringLiteral(", ")))},
               error);
}

QString numberedTable(const QString &name, const QString &columns)
{
    return QStringLiteral("CREATE TABLE %1 (numero INTEGER PRIMARY KEY, %2)").arg(name, columns);
}

bool service1(Database &db, QString *error)
{
    QStringList sql;
    sql << numberedTable(QStringLiteral("messaggi"),
                         QStringLiteral("switch INTEGER NOT NULL DEFAULT 0, testo TEXT, descrizione TEXT"));
    const QString curve = QStringLiteral("x0 REAL, x1 REAL, x2 REAL, x3 REAL, x4 REAL, x5 REAL, "
                                         "y0 REAL, y1 REAL, y2 REAL, y3 REAL, y4 REAL, y5 REAL");
    sql << numberedTable(QStringLiteral("modello"), curve)
        << numberedTable(QStringLiteral("mod_default"), curve);
    QStringList days;
    for (int k = 1; k <= 63; ++k)
        days << QStringLiteral("g%1 TEXT").arg(k);
    for (const QString &t : SchemaManager::distributionTables()) {
        sql << QStringLiteral("CREATE TABLE %1 (dose REAL PRIMARY KEY, %2)").arg(t, days.join(QStringLiteral(", ")));
        sql << QStringLiteral("CREATE INDEX %1_dose ON %1 (dose)").arg(t);
    }
    sql << QStringLiteral("CREATE TABLE patologie (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "patologia TEXT, commento TEXT, min REAL, target REAL, max REAL)")
        << numberedTable(QStringLiteral("tb_stampa"),
                         QStringLiteral("top INTEGER, bottom INTEGER, left INTEGER, right INTEGER, "
                                        "switch INTEGER NOT NULL DEFAULT 0"))
        << numberedTable(QStringLiteral("fonts"),
                         QStringLiteral("nome TEXT, size REAL, bold INTEGER, italic INTEGER, "
                                        "underline INTEGER, color INTEGER"))
        << numberedTable(QStringLiteral("html"), QStringLiteral("valore TEXT"))
        << numberedTable(QStringLiteral("html_def"), QStringLiteral("valore TEXT"))
        << QStringLiteral("CREATE TABLE new_eparina (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "descrizione TEXT, descr_alter TEXT, euro_pz1 REAL, posologia TEXT)")
        << QStringLiteral("CREATE INDEX descrizione ON new_eparina (descrizione)")
        << QStringLiteral("CREATE TABLE millewin (numero INTEGER PRIMARY KEY, userid TEXT, password TEXT)")
        << QStringLiteral("CREATE TABLE installazione (chiave TEXT PRIMARY KEY, valore TEXT)");
    return run(db, sql, error);
}

// The names of the heparin products the first Velk shipped, sorted and joined by line
// breaks, as SHA-1: a table that still holds exactly them was never updated by the
// practice.
constexpr char kFirstFactoryHeparins[] = "3d615e6f28fb89c2e75c938f24c7a668381bab1a";

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The heparin table learns the injections a day each strength is given at therapeutic
// dose. A table still holding the first factory products, some of them wrong (Seledie
// listed as parnaparin, a bemiparin name not sold in Italy), takes the corrected ones; a
// table the practice updated stays as it is.
bool service2(Database &db, QString *error)
{
    if (!db.exec(QStringLiteral("ALTER TABLE new_eparina ADD COLUMN regime INTEGER"), {}, error))
        return false;
    QSqlQuery q(db.db());
    if (!q.exec(QStringLiteral("SELECT descrizione FROM new_eparina")))
        return setError(error, q.lastError().text());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (names.isEmpty())
        return true; // a new file: its factory rows come after the tables
    std::sort(names.begin(), names.end());
    const QByteArray hash =
        QCryptographicHash::hash(names.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
    if (hash != QByteArray(kFirstFactoryHeparins))
        return true;
    return db.exec(QStringLiteral("DELETE FROM new_eparina"), {}, error) &&
           SchemaManager::loadFactoryTable(db, QStringLiteral("new_eparina"), error);
}

// The write-backs waiting for the practice-records database (Millewin): each reading's
// rows as they are to be written, in the order stored, until that database has them.
bool service3(Database &db, QString *error)
{
    return run(db,
               {QStringLiteral("CREATE TABLE mw_outbox (numero %1, accodato TEXT NOT NULL, paziente TEXT, "
                               "rilievo INTEGER, codice TEXT NOT NULL, pb_code TEXT, "
                               "accertamenti INTEGER NOT NULL, diario INTEGER NOT NULL, "
                               "data_open TEXT NOT NULL, data_upd TEXT NOT NULL, ora TEXT, "
                               "inr_punto TEXT, inr_virgola TEXT, sommario TEXT, ac_out TEXT, ac_norma TEXT, "
                               "testo_diario TEXT, inr_nt_code TEXT, tp_code TEXT, rowid1 TEXT, rowid2 TEXT, "
                               "tentativi INTEGER NOT NULL DEFAULT 0, ultimo_errore TEXT)")
                    .arg(db.dialect().autoIncrementKey())},
               error);
}

} // namespace

const QStringList &SchemaManager::distributionTables()
{
    static const QStringList tables = {
        QStringLiteral("tavola_ace_standard"), QStringLiteral("tavola_ace_low"),
        QStringLiteral("tavola_ace_high"),     QStringLiteral("tavola_ace_vlow"),
        QStringLiteral("tavola_ace_vhigh"),    QStringLiteral("ace_low_dose"),
        QStringLiteral("tb_w5_stand"),         QStringLiteral("tb_w5_low"),
        QStringLiteral("tb_w5_high"),          QStringLiteral("tb_w5_vlow"),
        QStringLiteral("tb_w5_vhigh"),         QStringLiteral("sq_std"),
        QStringLiteral("sq_decrv"),            QStringLiteral("sq_incrv"),
        QStringLiteral("sq_decr"),             QStringLiteral("sq_incr")};
    return tables;
}

const QStringList &SchemaManager::serviceTables()
{
    static const QStringList tables = [] {
        QStringList t = distributionTables();
        t << QStringLiteral("patologie") << QStringLiteral("messaggi") << QStringLiteral("tb_stampa")
          << QStringLiteral("modello") << QStringLiteral("millewin") << QStringLiteral("new_eparina")
          << QStringLiteral("mod_default") << QStringLiteral("fonts") << QStringLiteral("html")
          << QStringLiteral("html_def");
        return t;
    }();
    return tables;
}

bool SchemaManager::loadFactoryTable(Database &db, const QString &table, QString *error)
{
    QFile file(QStringLiteral(":/factory/%1.csv").arg(table));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("contenuto di fabbrica illeggibile: %1").arg(table));
    const CsvTable csv = CsvTable::parse(QString::fromUtf8(file.readAll()));
    QStringList marks;
    for (qsizetype i = 0; i < csv.columns.size(); ++i)
        marks << QStringLiteral("?");
    // The table and column names come from our own resources, never from outside.
    QSqlQuery q(db.db());
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, csv.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        return setError(error, table + QStringLiteral(": ") + q.lastQuery());
    for (const QStringList &row : csv.rows) {
        for (qsizetype i = 0; i < csv.columns.size(); ++i) {
            const QString v = row.value(i);
            q.bindValue(int(i), v.isEmpty() ? QVariant() : QVariant(v));
        }
        if (!q.exec())
            return setError(error, QStringLiteral("%1: riga non inserita (%2)").arg(table, row.value(0)));
    }
    return true;
}

const std::vector<SchemaManager::Migration> &SchemaManager::migrations(Kind kind)
{
    static const std::vector<Migration> archive = {archive1, archive2, archive3, archive4, archive5};
    static const std::vector<Migration> service = {service1, service2, service3};
    return kind == Kind::Archive ? archive : service;
}

int SchemaManager::version(const Database &db)
{
    if (!db.hasTable(QStringLiteral("velk_schema")))
        return 0;
    return db.scalar(QStringLiteral("SELECT MAX(version) FROM velk_schema")).toInt();
}

namespace {

DataFileKind fileKind(SchemaManager::Kind kind)
{
    return kind == SchemaManager::Kind::Archive ? DataFileKind::Archive : DataFileKind::Service;
}

// Runs the migrations after `from`, each in a transaction of its own unless the caller
// holds one for all of them.
bool runMigrations(Database &db, SchemaManager::Kind kind, int from, bool ownTransactions, QString *error)
{
    const std::vector<SchemaManager::Migration> &list = SchemaManager::migrations(kind);
    for (int n = from + 1; n <= int(list.size()); ++n) {
        QSqlDatabase sql = db.db();
        if (ownTransactions && !sql.transaction()) {
            if (error)
                *error = sql.lastError().text();
            return false;
        }
        if (!list[size_t(n - 1)](db, error) ||
            !db.exec(QStringLiteral("INSERT INTO velk_schema (version) VALUES (?)"), {n}, error)) {
            if (ownTransactions)
                sql.rollback();
            return false;
        }
        if (ownTransactions && !sql.commit()) {
            if (error)
                *error = QStringLiteral("commit non riuscito: ") + sql.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool SchemaManager::migrate(Database &db, Kind kind, QString *error, bool callerTransaction)
{
    if (!db.hasTable(QStringLiteral("velk_schema"))
        && !db.exec(QStringLiteral("CREATE TABLE velk_schema (version INTEGER NOT NULL)"), {}, error))
        return false;
    int current = version(db);
    // An archive made elsewhere (or by an older copy) may already hold the tables of the
    // first migration without the version table: take it as it is.
    const QString baseline = kind == Kind::Archive ? QStringLiteral("clienti") : QStringLiteral("messaggi");
    if (current == 0 && db.hasTable(baseline))
        current = 1;
    if (!runMigrations(db, kind, current, !callerTransaction, error))
        return false;
    if (version(db) < current)
        db.exec(QStringLiteral("INSERT INTO velk_schema (version) VALUES (?)"), {current});
    // A file of an earlier Velk gets the mark of the files Velk makes; best effort, as a
    // file we may only read is used all the same.
    const int latest = int(migrations(kind).size());
    if (!db.dialect().isPostgres() && (db.scalar(QStringLiteral("PRAGMA application_id")).toLongLong() !=
                                           qint64(DataFileCheck::applicationId(fileKind(kind))) ||
                                       db.scalar(QStringLiteral("PRAGMA user_version")).toInt() != latest))
        DataFileCheck::mark(db, fileKind(kind), latest);
    return true;
}

bool SchemaManager::createSchema(Database &db, Kind kind, QString *error)
{
    return db.exec(QStringLiteral("CREATE TABLE velk_schema (version INTEGER NOT NULL)"), {}, error) &&
           runMigrations(db, kind, 0, false, error) &&
           DataFileCheck::mark(db, fileKind(kind), int(migrations(kind).size()), error);
}

bool SchemaManager::ensureEventi(Database &db, QString *error)
{
    if (db.hasTable(QStringLiteral("eventi")))
        return false;
    const SqlDialect &d = db.dialect();
    db.exec(QStringLiteral("CREATE TABLE eventi (rowid %1, id_cliente %2, data_evento %3, "
                           "tipo_evento %4, descr_breve %5, event_descr %6, status %7)")
                .arg(d.autoIncrementKey(), d.textType(50), d.dateTimeType(), d.textType(3),
                     d.textType(20), d.textType(255), d.textType(1)),
            {}, error);
    // Loading a patient looks for his open events.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS eventi_id_cliente ON eventi (id_cliente)"));
    return db.hasTable(QStringLiteral("eventi"));
}

bool SchemaManager::refreshSearchKeys(Database &db, QString *error)
{
    if (db.dialect().isPostgres())
        return true;
    // The three are filled and forgotten together; the index on the first finds the rows.
    return db.exec(QStringLiteral("UPDATE clienti SET completo_fold = velk_fold(completo), "
                                  "cognome_fold = velk_fold(cognome), nome_fold = velk_fold(nome) "
                                  "WHERE completo_fold IS NULL"),
                   {}, error);
}
