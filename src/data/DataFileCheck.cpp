#include "DataFileCheck.h"

#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

namespace {

DataFileVerdict problem(DataFileProblem p, const QString &detail)
{
    DataFileVerdict v;
    v.problem = p;
    v.detail = detail;
    return v;
}

quint32 bigEndian32(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

} // namespace

quint32 DataFileCheck::applicationId(DataFileKind kind)
{
    return kind == DataFileKind::Archive ? archiveId : serviceId;
}

DataFileVerdict DataFileCheck::inspect(const QString &path, DataFileKind kind)
{
    const QFileInfo info(path);
    if (!info.exists())
        return problem(DataFileProblem::Missing, QStringLiteral("non esiste"));
    if (!info.isFile())
        return problem(DataFileProblem::Unreadable, QStringLiteral("non è un file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return problem(DataFileProblem::Unreadable,
                       QStringLiteral("non è leggibile (") + file.errorString() + QLatin1Char(')'));
    const qint64 size = file.size();
    if (size == 0)
        return problem(DataFileProblem::NotVelk, QStringLiteral("è vuoto (0 byte)"));
    const QByteArray header = file.read(100);
    // The sixteen bytes every SQLite database begins with.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return problem(DataFileProblem::NotVelk,
                       QStringLiteral("non è un database: è danneggiato o è un file di altro tipo"));

    const quint32 pageField = qFromBigEndian<quint16>(header.constData() + 16);
    const qint64 pageSize = pageField == 1 ? 65536 : pageField;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return problem(DataFileProblem::Damaged,
                       QStringLiteral("è danneggiato: l'intestazione non è valida"));
    // The page count in the header is trustworthy when the header was written by a
    // SQLite that keeps it (the change counter and the "valid for" number agree).
    const quint32 pages = bigEndian32(header, 28);
    const bool countValid = pages > 0 && bigEndian32(header, 24) == bigEndian32(header, 92);
    if (countValid && size < qint64(pages) * pageSize)
        return problem(DataFileProblem::Damaged,
                       QStringLiteral("è danneggiato: è troncato (%1 byte invece di %2)")
                           .arg(size)
                           .arg(qint64(pages) * pageSize));
    if (size % pageSize != 0)
        return problem(
            DataFileProblem::Damaged,
            QStringLiteral("è danneggiato: è troncato (%1 byte, non un numero intero di pagine)").arg(size));

    DataFileVerdict v;
    v.userVersion = int(bigEndian32(header, 60));
    const quint32 id = bigEndian32(header, 68);
    const quint32 own = applicationId(kind);
    if (id == own) {
        v.marked = true;
    } else if (id == archiveId || id == serviceId) {
        return problem(DataFileProblem::NotVelk,
                       kind == DataFileKind::Archive
                           ? QStringLiteral("è il database di servizio di Velk, non l'archivio")
                           : QStringLiteral("è l'archivio di Velk, non il database di servizio"));
    } else if (id != 0) {
        return problem(DataFileProblem::NotVelk, QStringLiteral("è il database di un altro programma"));
    }
    return v;
}

DataFileVerdict DataFileCheck::checkTables(Database &db, DataFileKind kind)
{
    QSqlQuery q(db.db());
    const QString sql = db.dialect().isPostgres()
                            ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                             "WHERE table_schema = current_schema()")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!q.exec(sql))
        return problem(DataFileProblem::Damaged, QStringLiteral("è danneggiato: ") + q.lastError().text());
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    if (q.lastError().isValid())
        return problem(DataFileProblem::Damaged, QStringLiteral("è danneggiato: ") + q.lastError().text());
    const QStringList needed = kind == DataFileKind::Archive
                                   ? QStringList{QStringLiteral("clienti"), QStringLiteral("rilievi")}
                                   : QStringList{QStringLiteral("messaggi")};
    QStringList missing;
    for (const QString &t : needed)
        if (!tables.contains(t))
            missing << t;
    if (missing.isEmpty())
        return {};
    tables.removeAll(QStringLiteral("sqlite_sequence"));
    if (tables.isEmpty())
        return problem(DataFileProblem::NotVelk,
                       QStringLiteral("è un database vuoto, senza le tabelle di Velk"));
    if (tables.contains(QStringLiteral("velk_schema")) ||
        (kind == DataFileKind::Archive && tables.contains(needed.first())))
        return problem(DataFileProblem::Damaged, QStringLiteral("è danneggiato: mancano le tabelle ") +
                                                     missing.join(QStringLiteral(", ")));
    return problem(DataFileProblem::NotVelk,
                   QStringLiteral("è il database di un altro programma (non contiene le tabelle ") +
                       missing.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

bool DataFileCheck::mark(Database &db, DataFileKind kind, int version, QString *error)
{
    if (db.dialect().isPostgres())
        return true;
    return db.exec(QStringLiteral("PRAGMA application_id = %1").arg(qint32(applicationId(kind))), {},
                   error) &&
           db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version), {}, error);
}
