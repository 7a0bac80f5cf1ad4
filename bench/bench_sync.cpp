// 8. The synchronisation ("sincronizza") of two large archives that differ in a few
// thousand rows: the generated archive and a copy of it, each given patients the other
// lacks, later controls of patients both have, and readings of days the other lacks.
// Against the same merge written as bare SQL in the sqlite3 shell, one transaction over
// both files. Both start each iteration from the same two files.

#include "ArchiveSync.h"
#include "BenchData.h"
#include "BenchMain.h"
#include "Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir g_folder;
QString g_localTemplate, g_partnerTemplate;
QStringList g_patientColumns, g_readingColumns;

QString path(const char *name)
{
    return g_folder.filePath(QString::fromLatin1(name));
}

QStringList columnsOf(const Database &db, const QString &table, const QString &skip = {})
{
    const QSqlRecord record = db.db().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i) != skip && !record.fieldName(i).endsWith(QLatin1String("_fold")))
            names << record.fieldName(i);
    return names;
}

// The differences one workstation's archive has from the other's: `shift` keeps the two
// sides apart (other patients, other days).
bool diverge(const QString &file, int shift, QString *error)
{
    auto db = Database::openSqlite(file, true, error);
    if (!db)
        return false;
    const QString patients = g_patientColumns.join(QStringLiteral(", "));
    QStringList others = g_patientColumns;
    others.replace(others.indexOf(QStringLiteral("id")), QStringLiteral("'N%1' || id").arg(shift));
    const QString readings = g_readingColumns.join(QStringLiteral(", "));
    QStringList later = g_readingColumns;
    later.replace(later.indexOf(QStringLiteral("data")), QStringLiteral("date(data, '+%1 day')").arg(shift * 3 + 4));
    const QStringList statements = {
        QStringLiteral("BEGIN"),
        // A later control of about a thousand patients.
        QStringLiteral("UPDATE clienti SET last_check = date(last_check, '+%1 day'), telefono = '06%1' "
                       "WHERE rowid % 50 = %2")
            .arg(shift)
            .arg(shift * 10),
        // About two thousand new readings, after the patient's last one: a week later on
        // one side, ten days on the other; a few hundred patients have one on each side.
        QStringLiteral("INSERT INTO rilievi (%1) SELECT %2 FROM rilievi AS r WHERE codice = "
                       "(SELECT MAX(codice) FROM rilievi WHERE id = r.id) AND "
                       "(SELECT rowid FROM clienti WHERE id = r.id) % 25 IN (%3, 0)")
            .arg(readings, later.join(QStringLiteral(", ")))
            .arg(shift),
        // Five hundred patients of its own.
        QStringLiteral("INSERT INTO clienti (%1) SELECT %2 FROM clienti WHERE rowid % 100 = %3")
            .arg(patients, others.join(QStringLiteral(", ")))
            .arg(shift),
        QStringLiteral("COMMIT")};
    for (const QString &sql : statements)
        if (!db->exec(sql, {}, error))
            return false;
    return true;
}

bool preparePair(QString *error)
{
    {
        auto source = Database::openSqlite(BenchData::archivePath(), true, error);
        if (!source)
            return false;
        g_patientColumns = columnsOf(*source, QStringLiteral("clienti"));
        g_readingColumns = columnsOf(*source, QStringLiteral("rilievi"), QStringLiteral("codice"));
    }
    g_localTemplate = path("local-template.db");
    g_partnerTemplate = path("partner-template.db");
    for (const QString &t : {g_localTemplate, g_partnerTemplate})
        if (!QFile::copy(BenchData::archivePath(), t)) {
            *error = QStringLiteral("copy of the archive failed");
            return false;
        }
    return diverge(g_localTemplate, 1, error) && diverge(g_partnerTemplate, 2, error);
}

// Both sides start from the two prepared files.
bool freshPair(benchmark::State &state)
{
    for (const auto &[from, to] : {std::pair{g_localTemplate, path("arc2003.db")},
                                   std::pair{g_partnerTemplate, path("altro.db")}}) {
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            state.SkipWithError("copy of the templates failed");
            return false;
        }
    }
    return true;
}

// Every row of both files after a merge (the search's foldings aside): Velk's merge and
// the bare one must leave the same.
QByteArray digest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *file : {"arc2003.db", "altro.db"}) {
        auto db = Database::openSqlite(path(file), true);
        if (!db)
            return {};
        QSqlQuery q(db->db());
        q.setForwardOnly(true);
        for (const QString &sql :
             {QStringLiteral("SELECT %1 FROM clienti ORDER BY id").arg(g_patientColumns.join(QStringLiteral(", "))),
              QStringLiteral("SELECT codice, %1 FROM rilievi ORDER BY codice")
                  .arg(g_readingColumns.join(QStringLiteral(", ")))}) {
            q.exec(sql);
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    hash.addData(QByteArray(q.value(i).toString().toUtf8() + '|'));
        }
    }
    return hash.result();
}

QByteArray g_velkResult;

void velk(benchmark::State &state)
{
    ArchiveSync::Counts counts;
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshPair(state))
            return;
        state.ResumeTiming();
        QString error;
        const auto merged = ArchiveSync::run(path("arc2003.db"), path("altro.db"), &error);
        if (!merged) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        counts = *merged;
    }
    g_velkResult = digest();
    state.counters["to_local"] = counts.patientsToLocal + counts.patientsUpdatedLocal + counts.readingsToLocal;
    state.counters["to_partner"] =
        counts.patientsToPartner + counts.patientsUpdatedPartner + counts.readingsToPartner;
}

// The merge as one would write it by hand: the later row of each patient both have,
// the patients and the readings of days each lacks, in one transaction.
QString bareMerge()
{
    auto cols = [](const QStringList &names, const QString &prefix = {}) {
        QStringList out;
        for (const QString &n : names)
            out << prefix + n;
        return out.join(QStringLiteral(", "));
    };
    QStringList set = g_patientColumns;
    set.removeAll(QStringLiteral("id"));
    QString partner = path("altro.db");
    partner.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString script = QStringLiteral("ATTACH '%1' AS p;\nBEGIN IMMEDIATE;\n").arg(partner);
    for (const auto &[to, from] : {std::pair{QStringLiteral("p"), QStringLiteral("main")},
                                   std::pair{QStringLiteral("main"), QStringLiteral("p")}})
        script += QStringLiteral("UPDATE %1.clienti AS t SET (%2) = (%3) FROM %4.clienti AS s "
                                 "WHERE s.id = t.id AND date(s.last_check) > date(t.last_check);\n")
                      .arg(to, cols(set), cols(set, QStringLiteral("s.")), from);
    for (const auto &[to, from] : {std::pair{QStringLiteral("p"), QStringLiteral("main")},
                                   std::pair{QStringLiteral("main"), QStringLiteral("p")}})
        script += QStringLiteral("INSERT INTO %1.clienti (%2) SELECT %2 FROM %3.clienti AS s WHERE s.id <> '' AND "
                                 "NOT EXISTS (SELECT 1 FROM %1.clienti AS t WHERE t.id = s.id);\n")
                      .arg(to, cols(g_patientColumns), from);
    // The readings each side lacks, chosen before either receives any.
    for (const auto &[to, from] : {std::pair{QStringLiteral("p"), QStringLiteral("main")},
                                   std::pair{QStringLiteral("main"), QStringLiteral("p")}})
        script += QStringLiteral("CREATE TEMP TABLE keys_%1 AS SELECT id, data FROM %1.rilievi;\n"
                                 "CREATE INDEX temp.keys_%1_i ON keys_%1 (id, data);\n"
                                 "CREATE TEMP TABLE to_%1 AS SELECT MIN(codice) AS codice FROM %2.rilievi AS r "
                                 "WHERE r.id <> '' AND NOT EXISTS (SELECT 1 FROM keys_%1 AS k WHERE k.id = r.id "
                                 "AND k.data IS r.data) GROUP BY r.id, r.data;\n")
                      .arg(to, from);
    for (const auto &[to, from] : {std::pair{QStringLiteral("p"), QStringLiteral("main")},
                                   std::pair{QStringLiteral("main"), QStringLiteral("p")}})
        script += QStringLiteral("INSERT INTO %1.rilievi (%2) SELECT %2 FROM %3.rilievi WHERE codice IN "
                                 "(SELECT codice FROM to_%1) ORDER BY data, codice;\n")
                      .arg(to, cols(g_readingColumns), from);
    return script + QStringLiteral("COMMIT;\n");
}

void shell(benchmark::State &state)
{
    const QByteArray script = bareMerge().toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshPair(state))
            return;
        state.ResumeTiming();
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {path("arc2003.db")});
        sqlite.write(script);
        sqlite.closeWriteChannel();
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0) {
            state.SkipWithError(qPrintable(QString::fromUtf8(sqlite.readAllStandardError())));
            return;
        }
    }
    if (!g_velkResult.isEmpty() && digest() != g_velkResult)
        state.SkipWithError("the bare merge and Velk's leave different files");
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [](QString *error) {
        if (!g_folder.isValid() || BenchData::home(error).isEmpty() || !preparePair(error))
            return false;
        iterations(benchmark::RegisterBenchmark("sync/velk", velk)->Unit(benchmark::kSecond), 3);
        iterations(benchmark::RegisterBenchmark("sync/sqlite3-shell", shell)->Unit(benchmark::kSecond), 3);
        return true;
    });
}
