#pragma once

#include "ConfigRecord.h"
#include "DataFileCheck.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class Database;

/// The service database "service.db": model curves, distribution tables, the
/// configuration records of the practice, indications, layouts. Always a local SQLite
/// file (or ":memory:" in tests).
class ServiceDb {
public:
    ~ServiceDb();
    ServiceDb(const ServiceDb &) = delete;
    ServiceDb &operator=(const ServiceDb &) = delete;

    /// Opens an existing file and brings its schema up to date; nothing on failure, with
    /// what is wrong in `error` and `problem`. A file that is not Velk's service database
    /// is refused and left as it is.
    static std::unique_ptr<ServiceDb> open(const QString &path, QString *error = nullptr,
                                           DataFileProblem *problem = nullptr);
    /// Creates a new file (or ":memory:") with every table and the factory content. The
    /// file is made aside and moved into place complete.
    static std::unique_ptr<ServiceDb> create(const QString &path, QString *error = nullptr);
    /// Writes a complete service database into the new file `path` (one transaction) and
    /// closes it; nothing is left open.
    static bool build(const QString &path, QString *error = nullptr);
    /// True for a service database with its tables but none of the factory rows: what an
    /// interrupted first start of an earlier Velk left behind.
    static bool isIncomplete(const QString &path);

    QSqlDatabase db() const;
    Database &database() const { return *m_db; }
    QString path() const { return m_path; }

    /// Reads record `number` of `messaggi` (found false when missing).
    ConfigRecord record(int number) const;
    /// Writes the three fields of a record (adding it when missing).
    bool writeRecord(const ConfigRecord &record);
    bool setSwitch(int number, bool on);
    bool setTesto(int number, const QString &testo);

    /// The installation's doctor code, made once and kept in the database.
    QString doctorCode();

private:
    static bool fill(Database &db, QString *error);
    ServiceDb(std::unique_ptr<Database> db, const QString &path);
    std::unique_ptr<Database> m_db;
    QString m_path;
};
