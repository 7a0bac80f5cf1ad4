#include "ArchiveCompaction.h"

#include "ArchiveBackup.h"
#include "Database.h"
#include "Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The rows of each table, to compare the compacted file with the original.
QList<qint64> rowCounts(const QSqlDatabase &db, bool *ok)
{
    QList<qint64> counts;
    QSqlQuery q(db);
    for (const char *table : {"clienti", "rilievi", "eventi"}) {
        if (!db.tables().contains(QString::fromLatin1(table))) {
            counts << -1;
            continue;
        }
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)) || !q.next()) {
            *ok = false;
            return counts;
        }
        counts << q.value(0).toLongLong();
    }
    return counts;
}

} // namespace

QString ArchiveCompaction::temporaryFile(const QString &archivePath)
{
    const QFileInfo info(archivePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("c.") + info.suffix());
}

bool ArchiveCompaction::compact(const QString &archivePath, QString *error)
{
    const QFileInfo info(archivePath);
    if (!info.isFile())
        return setError(error, QStringLiteral("file non trovato: ") + archivePath);
    const QString temporary = temporaryFile(archivePath);
    if (QFileInfo::exists(temporary))
        // Left by a compaction that did not end: the archive itself was never touched by
        // it, but the file is the doctor's to look at, not ours to delete.
        return setError(error, QStringLiteral("è presente il file %1, rimasto da una compattazione non "
                                              "terminata: spostarlo o cancellarlo e ripetere")
                                   .arg(temporary));
    const QStorageInfo disk(info.absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < info.size())
        return setError(error, QStringLiteral("spazio su disco insufficiente: servono %1 bytes liberi, "
                                              "ce ne sono %2")
                                   .arg(info.size())
                                   .arg(disk.bytesAvailable()));

    QString openError;
    auto db = Database::openSqlite(archivePath, true, &openError);
    if (!db)
        return setError(error, openError);
    QSqlDatabase sql = db->db();
    QSqlQuery q(sql);
    // The archive for this connection alone until it closes: nobody reads the original
    // while it is replaced, and nobody writes into it after it was copied.
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = 1000")) ||
        !q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")) ||
        !q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return setError(error, QStringLiteral("l'archivio è in uso da un altro programma o da un'altra "
                                              "postazione (") +
                                   q.lastError().text() + QStringLiteral(")"));
    if (!q.exec(QStringLiteral("COMMIT")))
        return setError(error, q.lastError().text());
    bool ok = true;
    const QList<qint64> before = rowCounts(sql, &ok);
    if (!ok)
        return setError(error, QStringLiteral("archivio non leggibile"));

    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return setError(error, q.lastError().text());
    q.addBindValue(temporary);
    if (!q.exec()) {
        const QString text = q.lastError().text();
        QFile::remove(temporary);
        return setError(error, text);
    }
    q.finish();

    QString problem;
    bool good = ArchiveBackup::checkSqliteFile(temporary, &problem);
    if (good) {
        auto copy = Database::openSqlite(temporary, true, &problem);
        bool counted = copy != nullptr;
        const QList<qint64> after = counted ? rowCounts(copy->db(), &counted) : QList<qint64>();
        copy.reset();
        good = counted && after == before;
        if (!good && problem.isEmpty())
            problem = QStringLiteral("la copia compattata non contiene tutte le righe");
    }
    if (!good || !ArchiveBackup::replaceFile(temporary, archivePath, &problem)) {
        QFile::remove(temporary);
        return setError(error, problem);
    }
    return true;
}

void ArchiveCompaction::compattaDatabase(Prompter &prompter, const QString &localArchive, bool localInUse,
                                         const std::function<void()> &closeInUse,
                                         const std::function<bool(QString *error)> &reopenInUse)
{
    if (prompter.ask({QStringLiteral("Prima di ogni operazione di manutenzione è bene eseguire un backup "
                                     "dell'archivio.\nProseguo?"),
                      QStringLiteral("Conferma procedura"), PromptButtons::YesNoCancel, PromptIcon::Question}) !=
        PromptAnswer::Yes)
        return;
    // Only the local file is compacted; a remote archive in use stays open meanwhile.
    if (localInUse)
        closeInUse();
    QString error;
    const bool compacted = compact(localArchive, &error);
    QString reopenError;
    const bool reopened = !localInUse || reopenInUse(&reopenError);
    if (!reopened)
        error += (error.isEmpty() ? QString() : QStringLiteral("\n")) +
                 QStringLiteral("archivio non riaperto: ") + reopenError;
    if (!compacted || !reopened) {
        prompter.inform((compacted ? QStringLiteral("operazione completata\n")
                                   : QStringLiteral("compattazione non eseguita: l'archivio è rimasto com'era\n")) +
                            error,
                        QStringLiteral("compatta database"), PromptIcon::Critical);
        return;
    }
    prompter.inform(QStringLiteral("operazione completata"));
}
