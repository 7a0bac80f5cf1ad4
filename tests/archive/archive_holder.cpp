// A second program with the archive open, for the tests of the compaction: it opens the
// file as Velk does (with the companion lock) or as any SQLite program does, says
// "pronto" and then waits, idle, for a line on standard input:
//   scrivi  adds a reading and answers "ok" or "errore: ..."
//   conta   answers the number of readings
//   esci    ends
#include "ArchiveDb.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "uso: archive_holder velk|sqlite ARCHIVIO\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool velk = std::string(argv[1]) == "velk";
    QString error;
    std::unique_ptr<ArchiveDb> archive;
    std::unique_ptr<Database> plain;
    if (velk)
        archive = ArchiveDb::open(path, &error);
    else
        plain = Database::openSqlite(path, true, &error);
    Database *db = archive ? &archive->database() : plain.get();
    if (!db) {
        std::cout << "errore: " << error.toStdString() << std::endl;
        return 1;
    }
    // Read once, so that the connection knows the file before it waits.
    db->scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi"));
    std::cout << "pronto" << std::endl;
    int written = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "esci")
            break;
        if (line == "conta") {
            std::cout << db->scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toLongLong() << std::endl;
        } else if (line == "scrivi") {
            ++written;
            if (db->exec(QStringLiteral("INSERT INTO rilievi (id, data, valore, dose_pre, dose_new) "
                                        "VALUES ('ALTRA', ?, 2.5, 30, 30)"),
                         {QDate(2026, 1, 1).addDays(written)}, &error))
                std::cout << "ok" << std::endl;
            else
                std::cout << "errore: " << error.toStdString() << std::endl;
        }
    }
    return 0;
}
