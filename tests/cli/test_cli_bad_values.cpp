#include "ChildRun.h"
#include "JetFixtures.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Each bad value gets its own cause in Italian, the exit status of its kind (2 a command
// line that cannot be read, 1 a refusal) and leaves nothing behind.
TEST(CliBadValues, EachRefusalSaysItsCauseAndLeavesNothingBehind)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("un-file"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non una cartella");
    }
    const QString archive = folder.file(QStringLiteral("arc2003.mdb"));
    ASSERT_TRUE(JetFixtures::writeArchive(archive, false));
    const QString notJet = JetFixtures::sample("README.md");
    const QString fresh = folder.file(QStringLiteral("nuova"));
    // A folder nobody may write in, root included.
    const QString unwritable = QStringLiteral("/proc/self");

    struct Case {
        QStringList args;
        int status;
        const char *says;
    };
    const Case cases[] = {
        {{"import-mdb", "--home", file, archive}, 1, "è un file, non una cartella"},
        {{"import-mdb", "--home", unwritable, archive}, 1, "impossibile scrivere nella cartella"},
        {{"import-mdb", "--home", fresh, folder.file(QStringLiteral("manca.mdb"))}, 1, "file non trovato"},
        {{"import-mdb", "--home", fresh, "--home", fresh, archive}, 2, "opzione ripetuta: --home"},
        {{"import-mdb", "--home", fresh, "--merge", "--merge", archive}, 2, "opzione ripetuta: --merge"},
        {{"import-mdb", "--home", fresh, notJet}, 1, "non è un archivio Jet"},
        {{"generate", "--home", file, "--patients", "5"}, 1, "è un file, non una cartella"},
        {{"generate", "--home", unwritable, "--patients", "5"}, 1, "impossibile scrivere nella cartella"},
        {{"generate", "--home", fresh, "--patients", "5", "--archive", "postgresql://velk@127.0.0.1:1/velk"},
         1,
         "velk-cli generate: "},
        {{"generate", "--home", fresh, "--archive", folder.file(QStringLiteral("altro.db"))},
         2,
         "--archive deve essere un indirizzo postgresql://"},
        {{"generate", "--home", fresh, "--today", "0001-01-01"},
         2,
         "--today deve essere una data AAAA-MM-GG tra"},
        {{"generate", "--home", fresh, "--patients", "5", "--patients", "6"},
         2,
         "opzione ripetuta: --patients"},
        {{"check-install", "--bogus"}, 2, "opzione sconosciuta: --bogus"},
        {{"stats", "--home", fresh}, 1, "archivio non trovato"},
        {{"restore", "--home", file, archive}, 1, "è un file, non una cartella"},
        {{"restore", "--home", fresh, archive}, 1, "non è un database"},
        {{"restore", "--home", fresh, folder.file(QStringLiteral("manca.db"))}, 1, "file non trovato"},
        {{"restore", "--home", fresh}, 2, "servono --home CARTELLA e la copia"},
        {{"reset-password", "--home", fresh, "--user", "1"}, 1, "non esiste"},
        {{"reset-password", "--home", file, "--user", "1"}, 1, "è un file, non una cartella"},
        {{"reset-password", "--home", fresh, "--user", "9"}, 2, "--user deve essere un numero tra 1 e 3"},
    };
    const QStringList before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case &c : cases) {
        const QString what = c.args.join(QLatin1Char(' '));
        SCOPED_TRACE(what.toStdString());
        const ChildRun r = cli(c.args);
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.killed) << r.err.toStdString();
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Qt's and the driver's English texts are no cause for the doctor.
        EXPECT_FALSE(r.err.contains(QStringLiteral("unable to open database file"))) << r.err.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  before);
    }
}

TEST(CliBadValues, VelkSaysItsVersionWithoutADisplay)
{
    const QList<std::pair<QString, QString>> noDisplay = {{QStringLiteral("DISPLAY"), {}},
                                                          {QStringLiteral("WAYLAND_DISPLAY"), {}},
                                                          {QStringLiteral("QT_QPA_PLATFORM"), {}}};
    const ChildRun version = runChild(QStringLiteral(VELK_GUI), {QStringLiteral("--version")}, {}, noDisplay);
    EXPECT_FALSE(version.killed) << version.err.toStdString();
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("Velk " VELK_VERSION));
    const ChildRun help = runChild(QStringLiteral(VELK_GUI), {QStringLiteral("--help")}, {}, noDisplay);
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--home"))) << help.out.toStdString();
    const ChildRun bad = runChild(QStringLiteral(VELK_GUI), {QStringLiteral("--bogus")}, {}, noDisplay);
    EXPECT_FALSE(bad.killed) << bad.err.toStdString();
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("bogus"))) << bad.err.toStdString();
}
