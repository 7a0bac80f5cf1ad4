#include "ArchiveCompaction.h"
#include "ArchiveFixture.h"
#include "FilePermissions.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exit = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELK_CLI), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exit = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

/// A data folder with an archive of a few patients, and another Velk archive beside it.
struct Folders {
    TempFolder home;
    TempFolder elsewhere;
    QString archive = home.file(QStringLiteral("arc2003.db"));
    QString partner = elsewhere.file(QStringLiteral("ambulatorio.db"));

    Folders()
    {
        auto a = ArchiveDb::create(archive);
        fillArchive(*a, 20);
        a->database().exec(QStringLiteral("DELETE FROM rilievi WHERE codice % 2 = 0"));
        auto p = ArchiveDb::create(partner);
        addPatient(*p, {QStringLiteral("REMOTO"), QStringLiteral("Neri"), QStringLiteral("Ugo")});
    }
};

} // namespace

TEST(MaintenanceCommands, BackupCompactAndSyncFromTheCommandLine)
{
    Folders f;
    const QString home = f.home.path();
    const QString copy = f.elsewhere.file(QStringLiteral("copia.db"));
    const struct {
        const char *name;
        QStringList args;
        int exit;
        QString out;
        QString err;
    } cases[] = {
        {"backup to a file",
         {QStringLiteral("backup"), QStringLiteral("--home"), home, QStringLiteral("--to"), copy},
         0,
         QStringLiteral("copia di backup eseguita su ") + copy,
         {}},
        {"backup into a missing folder",
         {QStringLiteral("backup"), QStringLiteral("--home"), home, QStringLiteral("--to"),
          f.elsewhere.file(QStringLiteral("manca/copia.db"))},
         1,
         {},
         QStringLiteral("backup non eseguito la cartella non esiste: ") +
             f.elsewhere.file(QStringLiteral("manca"))},
        {"backup without a home", {QStringLiteral("backup")}, 2, {}, QStringLiteral("manca --home CARTELLA")},
        {"compact",
         {QStringLiteral("compact"), QStringLiteral("--home"), home},
         0,
         QStringLiteral("operazione completata"),
         {}},
        {"compact with an unknown option",
         {QStringLiteral("compact"), QStringLiteral("--home"), home, QStringLiteral("--forza")},
         2,
         {},
         QStringLiteral("opzione sconosciuta: --forza")},
        {"compact of a folder without an archive",
         {QStringLiteral("compact"), QStringLiteral("--home"), f.elsewhere.file(QStringLiteral("vuota"))},
         1,
         {},
         QStringLiteral("archivio non trovato")},
        {"sync",
         {QStringLiteral("sync"), QStringLiteral("--home"), home, f.partner},
         0,
         QStringLiteral("nell'archivio locale: 1 pazienti aggiunti"),
         {}},
        {"sync with itself",
         {QStringLiteral("sync"), QStringLiteral("--home"), home, f.archive},
         1,
         {},
         QStringLiteral("il database non può aggiornare sè stesso...")},
        {"sync with a file that is no archive",
         {QStringLiteral("sync"), QStringLiteral("--home"), home, copy + QStringLiteral("x")},
         1,
         {},
         QStringLiteral(
             "sincronizzazione non eseguita: i due archivi sono rimasti com'erano\nfile non trovato")},
        {"sync without a partner",
         {QStringLiteral("sync"), QStringLiteral("--home"), home},
         2,
         {},
         QStringLiteral("manca l'archivio da sincronizzare")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exit, c.exit) << qPrintable(r.err);
        EXPECT_TRUE(r.out.contains(c.out)) << qPrintable(r.out);
        EXPECT_TRUE(r.err.contains(c.err)) << qPrintable(r.err);
    }
    // The copy has the archive's own permissions; the failures are in the log too.
    EXPECT_EQ(FilePermissions::modeOf(copy), FilePermissions::modeOf(f.archive));
    EXPECT_TRUE(
        f.home.read(QStringLiteral("velklog.txt"))
            .contains(QStringLiteral(">[velk-cli:backup]backup non eseguito la cartella non esiste")));
}

TEST(MaintenanceCommands, CompactIsRefusedWhileVelkHasTheArchiveOpen)
{
    Folders f;
    auto open = ArchiveDb::open(f.archive); // Velk, here or at another workstation
    ASSERT_TRUE(open);
    const QByteArray before = [&] {
        QFile file(f.archive);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const CliRun r = cli({QStringLiteral("compact"), QStringLiteral("--home"), f.home.path()});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.trimmed(), ArchiveCompaction::inUseMessage());
    QFile file(f.archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(f.home.read(QStringLiteral("velklog.txt")).contains(ArchiveCompaction::inUseMessage()));
    // The sync prints the patients replaced with other clinical values.
    ASSERT_TRUE(open->database().exec(
        QStringLiteral("UPDATE clienti SET last_check = '2026-01-01', target = 2.5 WHERE id = 'PAZ00001'")));
    {
        auto partner = ArchiveDb::open(f.partner);
        ASSERT_TRUE(cli({QStringLiteral("sync"), QStringLiteral("--home"), f.home.path(), f.partner}).exit ==
                    0);
        ASSERT_TRUE(partner->database().exec(QStringLiteral(
            "UPDATE clienti SET last_check = '2026-02-01', target = 3 WHERE id = 'PAZ00001'")));
    }
    const CliRun sync = cli({QStringLiteral("sync"), QStringLiteral("--home"), f.home.path(), f.partner});
    EXPECT_EQ(sync.exit, 0) << qPrintable(sync.err);
    EXPECT_TRUE(sync.out.contains(QStringLiteral("Schede dei pazienti sostituite con valori diversi")))
        << qPrintable(sync.out);
    EXPECT_TRUE(
        sync.out.contains(QStringLiteral(": target 2.5 → 3 (vale la scheda del database sincronizzato)")))
        << qPrintable(sync.out);
}
