#pragma once

#include "ArchiveDb.h"
#include "DataFileCheck.h"
#include "Database.h"
#include "ServiceDb.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <functional>

// Files that stand where Velk expects one of its databases, the way a practice's machine
// gets them: emptied, overwritten, cut short, another program's, Velk's other database.

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

/// A SQLite file of another program: its own tables and, when given, its own mark.
inline void makeForeignSqlite(const QString &path, quint32 applicationId = 0, bool withTables = true)
{
    auto db = Database::openSqlite(path, false);
    if (withTables) {
        db->exec(QStringLiteral("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT)"));
        db->exec(QStringLiteral("INSERT INTO moz_places (url) VALUES ('https://example.org')"));
    }
    if (applicationId)
        db->exec(QStringLiteral("PRAGMA application_id = %1").arg(qint32(applicationId)));
    // Written even without tables: a real, empty SQLite file.
    db->exec(QStringLiteral("PRAGMA user_version = 7"));
}

/// One bad file with what Velk must find in it.
struct BadDataFile {
    const char *name;
    std::function<void(const QString &path, DataFileKind kind)> make;
    DataFileProblem problem;
    const char *detail; ///< the beginning of the detail the messages carry
};

inline QList<BadDataFile> badDataFiles()
{
    return {
        {"0 byte", [](const QString &p, DataFileKind) { writeBytes(p, {}); }, DataFileProblem::NotVelk,
         "è vuoto (0 byte)"},
        {"byte casuali",
         [](const QString &p, DataFileKind) {
             QByteArray bytes(8192, '\0');
             QRandomGenerator random(15);
             for (char &c : bytes)
                 c = char(random.bounded(256));
             writeBytes(p, bytes);
         },
         DataFileProblem::NotVelk, "non è un database"},
        {"troncato",
         [](const QString &p, DataFileKind kind) {
             const QString whole = p + QStringLiteral(".intero");
             if (kind == DataFileKind::Archive)
                 ArchiveDb::create(whole);
             else
                 ServiceDb::create(whole);
             const QByteArray bytes = fileBytes(whole);
             QFile::remove(whole);
             writeBytes(p, bytes.left(bytes.size() / 2));
         },
         DataFileProblem::Damaged, "è danneggiato: è troncato"},
        {"SQLite di un altro programma", [](const QString &p, DataFileKind) { makeForeignSqlite(p); },
         DataFileProblem::NotVelk, "è il database di un altro programma (non contiene le tabelle"},
        {"SQLite marcato da un altro programma",
         [](const QString &p, DataFileKind) { makeForeignSqlite(p, 0x0F055112); }, DataFileProblem::NotVelk,
         "è il database di un altro programma"},
        {"SQLite senza tabelle", [](const QString &p, DataFileKind) { makeForeignSqlite(p, 0, false); },
         DataFileProblem::NotVelk, "è un database vuoto, senza le tabelle di Velk"},
        {"l'altro database di Velk",
         [](const QString &p, DataFileKind kind) {
             if (kind == DataFileKind::Archive)
                 ServiceDb::create(p);
             else
                 ArchiveDb::create(p);
         },
         DataFileProblem::NotVelk, "è "},
    };
}

/// Overwrites the leaf pages of `table` (its rows) in a closed SQLite file, as a failing
/// disk would; the rest of the file stays as it was.
inline int damagePages(const QString &path, const QString &table, int atMost = 1000)
{
    QList<int> pages;
    int pageSize = 0;
    {
        auto db = Database::openSqlite(path, true);
        if (!db)
            return 0;
        pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toInt();
        QSqlQuery q(db->db());
        // The pages that hold the rows: the leaves, or the root when it is the only page.
        q.prepare(
            QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno"));
        q.addBindValue(table);
        q.exec();
        while (q.next() && pages.size() < atMost)
            pages << q.value(0).toInt();
    }
    QFile f(path);
    if (pageSize <= 0 || !f.open(QIODevice::ReadWrite))
        return 0;
    for (int page : pages) {
        f.seek(qint64(page - 1) * pageSize);
        f.write(QByteArray(pageSize, char(0xA5)));
    }
    return int(pages.size());
}
