#include "ServiceDb.h"

#include "CrashPoint.h"
#include "DataFileCheck.h"
#include "Database.h"
#include "NewDataFile.h"
#include "SchemaManager.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Loads the factory rows of every service table that ships a ":/factory/<table>.csv".
bool loadFactoryContent(Database &db, QString *error)
{
    for (const QString &table : SchemaManager::serviceTables())
        if (!SchemaManager::loadFactoryTable(db, table, error))
            return false;
    return true;
}

// Eight letters and digits, made once: enough to tell this installation's patients from
// those saved on another workstation sharing the archive. Empty when it cannot be stored.
QString newDoctorCode(Database &db)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    QSqlQuery w(db.db());
    w.prepare(QStringLiteral("INSERT INTO installazione (chiave, valore) VALUES ('codice_medico', ?) "
                             "ON CONFLICT(chiave) DO UPDATE SET valore = excluded.valore"));
    w.addBindValue(code);
    return w.exec() ? code : QString();
}

} // namespace

ServiceDb::ServiceDb(std::unique_ptr<Database> db, const QString &path)
    : m_db(std::move(db)), m_path(path)
{
}

ServiceDb::~ServiceDb() = default;

std::unique_ptr<ServiceDb> ServiceDb::open(const QString &path, QString *error, DataFileProblem *problem)
{
    auto fail = [&](DataFileProblem p, const QString &text) {
        setError(error, text);
        if (problem)
            *problem = p;
        return nullptr;
    };
    if (problem)
        *problem = DataFileProblem::None;
    const bool memory = path == QLatin1String(":memory:");
    if (!memory) {
        // A file that is not Velk's service database is refused before SQLite opens it.
        const DataFileVerdict header = DataFileCheck::inspect(path, DataFileKind::Service);
        if (header.problem == DataFileProblem::Missing)
            return fail(header.problem, QStringLiteral("file non trovato: %1").arg(path));
        if (header.problem != DataFileProblem::None)
            return fail(header.problem, header.detail);
    }
    auto db = Database::openSqlite(path, true, error);
    if (!db)
        return fail(DataFileProblem::Damaged, error ? *error : QString());
    const DataFileVerdict tables = DataFileCheck::checkTables(*db, DataFileKind::Service);
    if (tables.problem != DataFileProblem::None)
        return fail(tables.problem, tables.detail);
    QString why;
    if (!SchemaManager::migrate(*db, SchemaManager::Kind::Service, &why))
        return fail(DataFileProblem::Damaged, QStringLiteral("è danneggiato: ") + why);
    return std::unique_ptr<ServiceDb>(new ServiceDb(std::move(db), path));
}

bool ServiceDb::build(const QString &path, QString *error)
{
    if (path != QLatin1String(":memory:") && QFile::exists(path)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(path));
        return false;
    }
    auto db = Database::openSqlite(path, false, error);
    return db && fill(*db, error);
}

bool ServiceDb::fill(Database &db, QString *error)
{
    // Tables, factory content, doctor code and mark in one transaction: a kill at any
    // moment leaves an empty file or a complete one.
    QSqlDatabase sql = db.db();
    if (!sql.transaction()) {
        setError(error, sql.lastError().text());
        return false;
    }
    CrashPoint::reached("servizio:transazione");
    const bool ok = SchemaManager::createSchema(db, SchemaManager::Kind::Service, error) &&
                    loadFactoryContent(db, error) && !newDoctorCode(db).isEmpty();
    CrashPoint::reached("servizio:prima-del-commit");
    if (!ok || !sql.commit()) {
        if (ok)
            setError(error, sql.lastError().text());
        sql.rollback();
        return false;
    }
    return true;
}

std::unique_ptr<ServiceDb> ServiceDb::create(const QString &path, QString *error)
{
    if (path == QLatin1String(":memory:")) {
        auto db = Database::openSqlite(path, false, error);
        if (!db || !fill(*db, error))
            return nullptr;
        return std::unique_ptr<ServiceDb>(new ServiceDb(std::move(db), path));
    }
    if (QFile::exists(path)) {
        setError(error, QStringLiteral("il file esiste già: %1").arg(path));
        return nullptr;
    }
    // Made aside and moved into place whole.
    const QString temporary = NewDataFile::temporaryPath(path);
    NewDataFile::removeLeftovers(path);
    if (!build(temporary, error) || !NewDataFile::moveIntoPlace(temporary, path, false, error)) {
        NewDataFile::removeLeftovers(path);
        return nullptr;
    }
    return open(path, error);
}

bool ServiceDb::isIncomplete(const QString &path)
{
    // What an interrupted first start of an earlier Velk left: the tables, made in a
    // transaction of their own, without the factory rows that came in the next one.
    if (DataFileCheck::inspect(path, DataFileKind::Service).problem != DataFileProblem::None)
        return false;
    auto db = Database::openSqlite(path, true);
    if (!db || DataFileCheck::checkTables(*db, DataFileKind::Service).problem != DataFileProblem::None)
        return false;
    QSqlQuery q(db->db());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM messaggi")) && q.next() &&
           q.value(0).toLongLong() == 0;
}

QSqlDatabase ServiceDb::db() const
{
    return m_db->db();
}

ConfigRecord ServiceDb::record(int number) const
{
    ConfigRecord r;
    r.number = number;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT switch, testo, descrizione FROM messaggi WHERE numero = ?"));
    q.addBindValue(number);
    if (q.exec() && q.next()) {
        r.found = true;
        r.switchOn = q.value(0).toInt() != 0;
        r.testo = q.value(1).toString();
        r.descrizione = q.value(2).toString();
    }
    return r;
}

bool ServiceDb::writeRecord(const ConfigRecord &record)
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO messaggi (numero, switch, testo, descrizione) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(numero) DO UPDATE SET switch = excluded.switch, "
                             "testo = excluded.testo, descrizione = excluded.descrizione"));
    q.addBindValue(record.number);
    q.addBindValue(record.switchOn ? 1 : 0);
    q.addBindValue(record.testo);
    q.addBindValue(record.descrizione);
    return q.exec();
}

bool ServiceDb::setSwitch(int number, bool on)
{
    ConfigRecord r = record(number);
    r.number = number;
    r.switchOn = on;
    return writeRecord(r);
}

bool ServiceDb::setTesto(int number, const QString &testo)
{
    ConfigRecord r = record(number);
    r.number = number;
    r.testo = testo;
    return writeRecord(r);
}

QString ServiceDb::doctorCode()
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT valore FROM installazione WHERE chiave = 'codice_medico'"));
    if (q.exec() && q.next() && !q.value(0).toString().isEmpty())
        return q.value(0).toString();
    return newDoctorCode(*m_db);
}
