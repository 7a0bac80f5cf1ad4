#include "Clock.h"
#include "DiagnosticLog.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(DiagnosticLog, EachEntryIsTheTimeFollowedAtOnceByTheText)
{
    TempFolder folder;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)));
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), &clock);
    log.write(QStringLiteral(">[start:frm_load]dati caricati"));
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(17, 45, 0)));
    log.write(QStringLiteral(">[start:brain]dose calcolata:"), QStringLiteral("36,25"));
    log.writeRaw(QStringLiteral("------"));
    EXPECT_EQ(folder.read(QStringLiteral("velklog.txt")),
              QStringLiteral("07:05:09>[start:frm_load]dati caricati\n"
                             "17:45:00>[start:brain]dose calcolata: 36,25\n"
                             "------\n"));
}

TEST(DiagnosticLog, AppendsToWhatIsThereAndFailsSilently)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("velklog.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\n");
    }
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)));
    DiagnosticLog(path, &clock).write(QStringLiteral("x"));
    EXPECT_EQ(folder.read(QStringLiteral("velklog.txt")), QStringLiteral("earlier run\n00:00:01x\n"));

    // a folder that does not exist: nothing happens, nothing is thrown
    DiagnosticLog(folder.file(QStringLiteral("missing/velklog.txt")), &clock).write(QStringLiteral("y"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("missing/velklog.txt"))));
}

TEST(DiagnosticLog, ControlCharactersOfANameAreWrittenOut)
{
    TempFolder folder;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)));
    DiagnosticLog log(folder.file(QStringLiteral("velklog.txt")), &clock);
    // A name read from a file: a line break that would forge an entry, a NUL, a
    // terminal escape and a tab.
    QString name = QStringLiteral("ROSSI\n08:00:00>[start:frm_load]programma terminato");
    name += QChar(0);
    name += QStringLiteral("\x1b[2J\tMARIA");
    log.write(QStringLiteral(">[start:carica_cliente]paziente caricato:"), name);
    EXPECT_EQ(folder.read(QStringLiteral("velklog.txt")),
              QStringLiteral("08:00:00>[start:carica_cliente]paziente caricato: ROSSI\\n08:00:00>[start:frm_load]"
                             "programma terminato\\0\\x1b[2J\\tMARIA\n"));
}
