#include "JetImport.h"

#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "BatchInsert.h"
#include "CompanionLock.h"
#include "Database.h"
#include "ServiceDb.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The column names of a table of Velk's, its own derived ones (the search's foldings) aside.
QStringList velkColumns(const QSqlDatabase &db, const QString &table)
{
    const QSqlRecord record = db.record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        if (!record.fieldName(i).endsWith(QLatin1String("_fold")))
            names << record.fieldName(i);
    return names;
}

QString findTable(const JetSource &source, const QString &name)
{
    for (const QString &t : source.tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

// Why a row cannot be taken (empty: it can), given its values by Velk's column.
using RowCheck = std::function<QString(const QHash<QString, QVariant> &row)>;

// Copies one table of the file into Velk's table of the same name in `db`, column by name.
// `kinds` names the table of Velk's whose columns say what each value becomes (the
// table itself unless it is a scratch copy of one).
bool copyTable(const JetSource &source, const QSqlDatabase &db, const QString &table, const QString &from,
               const RowCheck &check, JetImport::TableReport &report, const JetImport::Progress &progress,
               QString *error, const QString &kinds = {})
{
    const QString kindTable = kinds.isEmpty() ? table : kinds;
    report.table = table;
    report.source = from;
    const std::optional<QList<JetColumn>> columns = source.columns(from);
    if (!columns)
        return setError(error, QStringLiteral("tabella %1 non leggibile").arg(from));
    const QStringList velk = velkColumns(db, table);
    QList<int> sourceIndex;
    QStringList targets;
    for (int i = 0; i < columns->size(); ++i) {
        const QString name = columns->at(i).name;
        const auto match = std::find_if(velk.begin(), velk.end(),
                                        [&](const QString &v) { return v.compare(name, Qt::CaseInsensitive) == 0; });
        if (match == velk.end() || targets.contains(*match)) {
            report.unusedColumns << name;
            continue;
        }
        sourceIndex << i;
        targets << *match;
    }
    for (const QString &v : velk)
        if (!targets.contains(v))
            report.missingColumns << v;
    if (targets.isEmpty()) {
        // Not one column in common: no row can be taken, and there is nothing to write.
        report.read = source.rowCount(from);
        if (report.read > 0)
            report.skipped.insert(QStringLiteral("senza colonne in comune con Velk"), int(report.read));
        return true;
    }

    BatchInsert insert(db, table, targets);
    if (!insert.isValid(error))
        return false;
    const qint64 total = source.rowCount(from);
    QString writeError;
    QHash<QString, QVariant> named;
    QVariantList values;
    const bool read = source.read(
        from,
        [&](const QVariantList &row) {
            ++report.read;
            if (progress && report.read % 1000 == 0)
                progress(table, report.read, total);
            values.clear();
            named.clear();
            for (int k = 0; k < sourceIndex.size(); ++k) {
                QVariant v;
                if (!JetImport::convert(row.value(sourceIndex[k]), kindTable, targets[k], &v))
                    ++report.unreadable[targets[k]];
                values << v;
                named.insert(targets[k], v);
            }
            const QString reason = check ? check(named) : QString();
            if (!reason.isEmpty()) {
                ++report.skipped[reason];
                return true;
            }
            if (!insert.add(values, &writeError))
                return false;
            ++report.imported;
            return true;
        },
        error);
    if (!read)
        return false;
    if (!writeError.isEmpty())
        return setError(error, writeError);
    if (progress)
        progress(table, report.read, total);
    return insert.flush(error);
}

// A non-empty text in `key`, seen once: the identity of a patient, a reading, an event.
RowCheck identity(const QString &key, const QString &number)
{
    auto ids = std::make_shared<QSet<QString>>();
    auto numbers = std::make_shared<QSet<qlonglong>>();
    return [=](const QHash<QString, QVariant> &row) -> QString {
        const QVariant id = row.value(key);
        if (id.isNull() || id.toString().trimmed().isEmpty())
            return QStringLiteral("senza %1").arg(key);
        if (number.isEmpty()) {
            if (ids->contains(id.toString()))
                return QStringLiteral("con %1 ripetuto").arg(key);
            ids->insert(id.toString());
            return {};
        }
        const QVariant n = row.value(number);
        if (!n.isNull()) {
            if (numbers->contains(n.toLongLong()))
                return QStringLiteral("con %1 ripetuto").arg(number);
            numbers->insert(n.toLongLong());
        }
        return {};
    };
}

} // namespace

bool JetImport::readArchive(const JetSource &source, ArchiveDb &staging, Report &report, const Progress &progress,
                            QString *error)
{
    const QString clienti = findTable(source, QStringLiteral("clienti"));
    if (clienti.isEmpty())
        return setError(error, QStringLiteral("il file non contiene la tabella clienti: non è un archivio arc2003"));
    QSqlDatabase db = staging.db();
    if (!db.transaction())
        return setError(error, db.lastError().text());
    bool ok = true;
    const struct {
        const char *table;
        RowCheck check;
    } tables[] = {{"clienti", identity(QStringLiteral("id"), {})},
                  {"rilievi", identity(QStringLiteral("id"), QStringLiteral("codice"))},
                  {"eventi", identity(QStringLiteral("id_cliente"), QStringLiteral("rowid"))}};
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString from = findTable(source, table);
        if (from.isEmpty()) {
            report.notes << QStringLiteral("il file non ha la tabella %1: nulla da importare").arg(table);
            continue;
        }
        TableReport r;
        ok = copyTable(source, db, table, from, t.check, r, progress, error);
        report.tables << r;
        if (!ok)
            break;
    }
    if (!ok || !db.commit()) {
        if (ok)
            setError(error, db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

bool JetImport::readService(const JetSource &source, ServiceDb &service, Report &report, const Progress &progress,
                            QString *error)
{
    QSqlDatabase db = service.db();
    // Read into scratch tables shaped like Velk's own, then put in place in one transaction.
    QSqlQuery q(db);
    if (!db.transaction())
        return setError(error, db.lastError().text());
    auto fail = [&](const QString &text) {
        db.rollback();
        return setError(error, text);
    };
    bool any = false;
    for (const char *name : {"messaggi", "patologie", "modello"}) {
        const QString table = QString::fromLatin1(name);
        const QString from = findTable(source, table);
        if (from.isEmpty()) {
            report.notes << QStringLiteral("il file di servizio non ha la tabella %1").arg(table);
            continue;
        }
        const QString scratch = QStringLiteral("velk_import_") + table;
        if (!q.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM main.%2 WHERE 0").arg(scratch, table)))
            return fail(q.lastError().text());
        // The key of the numbered tables may have another name in the file: the integer
        // column that is none of the others.
        const std::optional<QList<JetColumn>> columns = source.columns(from);
        if (!columns)
            return fail(QStringLiteral("tabella %1 non leggibile").arg(from));
        bool hasNumero = false;
        QString integerKey;
        for (const JetColumn &c : *columns) {
            hasNumero = hasNumero || c.name.compare(QLatin1String("numero"), Qt::CaseInsensitive) == 0;
            if (integerKey.isEmpty() && c.type == JetColumn::Type::Integer &&
                !velkColumns(db, table).contains(c.name, Qt::CaseInsensitive))
                integerKey = c.name;
        }
        TableReport r;
        const bool numbered = table != QLatin1String("patologie");
        if (numbered && !hasNumero && integerKey.isEmpty())
            return fail(QStringLiteral("tabella %1: manca la colonna del numero del record").arg(from));
        // A source shaped as the file is, the key under Velk's name.
        struct Renamed : JetSource {
            const JetSource &inner;
            QString key;
            Renamed(const JetSource &s, QString k) : inner(s), key(std::move(k)) {}
            QStringList tables() const override { return inner.tables(); }
            std::optional<QList<JetColumn>> columns(const QString &t) const override
            {
                auto c = inner.columns(t);
                if (c)
                    for (JetColumn &col : *c)
                        if (col.name == key)
                            col.name = QStringLiteral("numero");
                return c;
            }
            qint64 rowCount(const QString &t) const override { return inner.rowCount(t); }
            bool read(const QString &t, const std::function<bool(const QVariantList &)> &row,
                      QString *e) const override
            {
                return inner.read(t, row, e);
            }
        } renamed(source, numbered && !hasNumero ? integerKey : QString());
        RowCheck check;
        if (numbered)
            check = [table](const QHash<QString, QVariant> &row) -> QString {
                const qlonglong n = row.value(QStringLiteral("numero")).toLongLong();
                if (row.value(QStringLiteral("numero")).isNull())
                    return QStringLiteral("senza numero");
                if (table == QLatin1String("messaggi") && (n == 1 || n == 2 || n == 45 || n == 46))
                    return QStringLiteral("riguardano il vecchio computer: logo, stampante, archivio remoto");
                if (table == QLatin1String("modello")) {
                    if (n < 1 || n > 7)
                        return QStringLiteral("non sono curve del modello");
                    for (const QString &c : {QStringLiteral("x"), QStringLiteral("y")})
                        for (int i = 0; i < 6; ++i)
                            if (row.value(c + QString::number(i)).isNull())
                                return QStringLiteral("con punti mancanti");
                }
                return {};
            };
        else
            check = [](const QHash<QString, QVariant> &row) -> QString {
                return row.value(QStringLiteral("patologia")).toString().trimmed().isEmpty()
                           ? QStringLiteral("senza nome")
                           : QString();
            };
        QString copyError;
        if (!copyTable(renamed, db, scratch, from, check, r, progress, &copyError, table))
            return fail(copyError);
        r.table = table;
        r.missingColumns.removeAll(QStringLiteral("numero"));
        report.tables << r;
        if (r.imported == 0)
            continue;
        any = true;
        QStringList names = velkColumns(db, table);
        const QString list = names.join(QStringLiteral(", "));
        QStringList updates;
        for (const QString &n : names)
            if (n != QLatin1String("numero"))
                updates << QStringLiteral("%1 = excluded.%1").arg(n);
        QString sql;
        if (table == QLatin1String("patologie"))
            // The practice's own list replaces the factory one.
            sql = QStringLiteral("DELETE FROM main.patologie; INSERT INTO main.patologie (%1) SELECT %1 FROM temp.%2")
                      .arg(list, scratch);
        else
            sql = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.%3 WHERE true "
                                 "ON CONFLICT (numero) DO UPDATE SET %4")
                      .arg(table, list, scratch, updates.join(QStringLiteral(", ")));
        for (const QString &statement : sql.split(QStringLiteral("; ")))
            if (!q.exec(statement))
                return fail(q.lastError().text());
    }
    for (const char *name : {"messaggi", "patologie", "modello"})
        q.exec(QStringLiteral("DROP TABLE IF EXISTS temp.velk_import_") + QString::fromLatin1(name));
    if (!db.commit())
        return fail(db.lastError().text());
    if (!any)
        report.notes << QStringLiteral("dal file di servizio non è stato importato nulla");
    return true;
}

qint64 JetImport::rowsIn(const QString &target)
{
    if (!QFileInfo(target).isFile())
        return 0;
    auto db = Database::openSqlite(target, true);
    if (!db)
        return 0;
    // Events count too: an archive that has any would get them twice.
    const bool events = db->hasTable(QStringLiteral("eventi"));
    return db->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM clienti) + (SELECT COUNT(*) FROM rilievi)") +
                      (events ? QStringLiteral(" + (SELECT COUNT(*) FROM eventi)") : QString()))
        .toLongLong();
}

std::optional<JetImport::Report> JetImport::importArchive(const JetSource &source, const QString &name,
                                                          const QString &target, bool merge, const Progress &progress,
                                                          QString *error)
{
    if (findTable(source, QStringLiteral("clienti")).isEmpty()) {
        setError(error, QStringLiteral("il file non contiene la tabella clienti: non è un archivio arc2003"));
        return std::nullopt;
    }
    // A new archive made here goes again if the import fails: no half-made data folder.
    struct RemoveUnlessKept {
        QString path;
        bool keep = true;
        ~RemoveUnlessKept()
        {
            if (!keep)
                QFile::remove(path);
        }
    } made{target, QFileInfo(target).isFile()};
    std::unique_ptr<ArchiveDb> archive = made.keep ? ArchiveDb::open(target, error) : ArchiveDb::create(target, error);
    if (!archive)
        return std::nullopt;
    archive->ensureEventi();
    const bool hasRows = rowsIn(target) > 0;
    if (hasRows && !merge) {
        setError(error, QStringLiteral("l'archivio di Velk contiene già pazienti o rilievi: l'importazione li "
                                       "unirebbe ai dati del file"));
        return std::nullopt;
    }

    Report report;
    report.archiveFile = name;
    const QString scratch = ArchiveBackup::temporaryBeside(target);
    struct Remove {
        QString path;
        ~Remove()
        {
            QFile::remove(path);
            QFile::remove(CompanionLock::pathFor(path));
        }
    } removeScratch{scratch};
    {
        std::unique_ptr<ArchiveDb> staging = ArchiveDb::create(scratch, error);
        if (!staging || !readArchive(source, *staging, report, progress, error))
            return std::nullopt;
    }
    if (hasRows) {
        const std::optional<ArchiveSync::Counts> counts = ArchiveSync::run(target, scratch, error, true);
        if (!counts)
            return std::nullopt;
        report.merged = true;
        report.mergeCounts = *counts;
        made.keep = true;
        return report;
    }
    // An empty archive takes every row as it is, the readings' and events' numbers too.
    QSqlDatabase db = archive->db();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS velk_import"))) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    q.addBindValue(scratch);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return std::nullopt;
    }
    bool ok = db.transaction();
    for (const char *name : {"clienti", "rilievi", "eventi"}) {
        const QString table = QString::fromLatin1(name);
        const QString columns = velkColumns(db, table).join(QStringLiteral(", "));
        ok = ok && q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM velk_import.%1 ORDER BY rowid")
                              .arg(table, columns));
    }
    if (ok)
        ok = db.commit();
    if (!ok) {
        setError(error, q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text());
        db.rollback();
    }
    QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE velk_import"));
    if (!ok)
        return std::nullopt;
    archive->refreshSearchKeys();
    made.keep = true;
    return report;
}

QString JetImport::Report::text() const
{
    QStringList lines;
    if (!archiveFile.isEmpty())
        lines << QStringLiteral("Importazione dell'archivio Jet ") + archiveFile;
    if (!serviceFile.isEmpty())
        lines << QStringLiteral("Importazione del file di servizio ") + serviceFile;
    for (const TableReport &t : tables) {
        lines << QStringLiteral("%1: righe lette %2, importate %3").arg(t.table).arg(t.read).arg(t.imported);
        for (auto it = t.skipped.cbegin(); it != t.skipped.cend(); ++it)
            lines << QStringLiteral("  righe scartate (%1): %2").arg(it.key()).arg(it.value());
        if (!t.missingColumns.isEmpty())
            lines << QStringLiteral("  colonne assenti nel file (lasciate vuote): ") +
                         t.missingColumns.join(QStringLiteral(", "));
        if (!t.unusedColumns.isEmpty())
            lines << QStringLiteral("  colonne del file non usate da Velk: ") + t.unusedColumns.join(QStringLiteral(", "));
        for (auto it = t.unreadable.cbegin(); it != t.unreadable.cend(); ++it)
            lines << QStringLiteral("  valori non leggibili in %1 (lasciati vuoti): %2").arg(it.key()).arg(it.value());
    }
    for (const QString &n : notes)
        lines << n;
    if (!serviceError.isEmpty())
        lines << QStringLiteral("file di servizio non importato: ") + serviceError;
    if (merged)
        lines << QStringLiteral("Unione con i dati già presenti: %1 pazienti aggiunti, %2 aggiornati, %3 rilievi "
                                "aggiunti, %4 eventi aggiunti")
                     .arg(mergeCounts.patientsToLocal)
                     .arg(mergeCounts.patientsUpdatedLocal)
                     .arg(mergeCounts.readingsToLocal)
                     .arg(mergeCounts.eventsToLocal);
    return lines.join(QLatin1Char('\n'));
}
