#include "ArchiveBackup.h"

#include "FilePermissions.h"

#include "Database.h"
#include "Prompter.h"
#include "TaskControl.h"
#include "WorkRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Written to the disk, not only to the system's cache: a copy that a power cut can
// still take away is no backup.
bool syncToDisk(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

const QString kStopped = QStringLiteral("interrotto dall'utente");

// A copy given up because it took longer than it may, or because the doctor stopped it.
struct TimeLimit {
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    int ms = 0;
    TaskControl *control = nullptr;

    explicit TimeLimit(int limitMs, TaskControl *taskControl = nullptr) : ms(limitMs), control(taskControl)
    {
        if (limitMs > 0)
            deadline = QDeadlineTimer(qint64(limitMs));
    }
    bool stopped() const { return control && control->stopRequested(); }
    bool expired() const { return (ms > 0 && deadline.hasExpired()) || stopped(); }
    QString text() const
    {
        return stopped() ? kStopped
                         : QStringLiteral("la copia richiedeva più di %1 secondi").arg(ms / 1000.0);
    }
    bool watched() const { return ms > 0 || control; }
};

// SQLite asks now and then, during a long statement, whether to go on.
int pastDeadline(void *limit)
{
    return static_cast<TimeLimit *>(limit)->expired() ? 1 : 0;
}

// The integrity check and the archive's tables readable, given up past `limit`.
bool checkFile(const QString &path, QString *error, TimeLimit *limit)
{
    QString openError;
    auto db = Database::openSqlite(path, true, &openError);
    if (!db)
        return setError(error, openError);
    sqlite3 *handle = handleOf(db->db());
    if (handle && limit && limit->watched())
        sqlite3_progress_handler(handle, 1000, pastDeadline, limit);
    if (limit && limit->control)
        limit->control->phase(QStringLiteral("verifica della copia"));
    QSqlQuery q(db->db());
    QStringList problems;
    if (q.exec(QStringLiteral("PRAGMA integrity_check")))
        while (q.next())
            problems << q.value(0).toString();
    if (limit && limit->expired())
        return setError(error, limit->text());
    if (q.lastError().isValid())
        return setError(error, q.lastError().text());
    if (problems != QStringList{QStringLiteral("ok")})
        return setError(error, QStringLiteral("la copia è danneggiata: ") +
                                   problems.mid(0, 3).join(QStringLiteral("; ")));
    for (const QString &table : {QStringLiteral("clienti"), QStringLiteral("rilievi")}) {
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
            return setError(error, QStringLiteral("la copia non contiene la tabella %1").arg(table));
    }
    return true;
}

// SQLite's online backup: the pages of `source` into the new file `target`, a few
// thousand at a time. Another connection writing meanwhile makes it start again, so the
// copy is always one consistent moment of the archive.
bool backupPages(const QString &source, const QString &target, TimeLimit &limit, QString *error)
{
    QString openError;
    auto from = Database::openSqlite(source, true, &openError);
    if (!from)
        return setError(error, openError);
    auto to = Database::openSqlite(target, false, &openError);
    if (!to)
        return setError(error, openError);
    sqlite3 *src = handleOf(from->db());
    sqlite3 *dst = handleOf(to->db());
    if (!src || !dst)
        return setError(error, QStringLiteral("archivio non SQLite"));
    sqlite3_backup *backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup)
        return setError(error, QString::fromUtf8(sqlite3_errmsg(dst)));
    int rc = SQLITE_OK;
    if (limit.control)
        limit.control->phase(QStringLiteral("copia dell'archivio"));
    while (!limit.expired()) {
        rc = sqlite3_backup_step(backup, 4096);
        if (limit.control) {
            const int total = sqlite3_backup_pagecount(backup);
            limit.control->report(total - sqlite3_backup_remaining(backup), total);
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
        else if (rc != SQLITE_OK)
            break;
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return true;
    return setError(error, limit.expired() ? limit.text() : QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace

QString ArchiveBackup::defaultFileName(const QDate &day, bool postgres)
{
    return QStringLiteral("arc2003-") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           (postgres ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

QString ArchiveBackup::folder(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("backup"));
}

QString ArchiveBackup::temporaryBeside(const QString &path)
{
    const QFileInfo info(path);
    for (int n = 0;; ++n) {
        const QString candidate =
            info.dir().filePath(QStringLiteral(".%1.%2.velk-tmp").arg(info.fileName()).arg(n));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool ArchiveBackup::checkSqliteFile(const QString &path, QString *error)
{
    return checkFile(path, error, nullptr);
}

bool ArchiveBackup::replaceFile(const QString &from, const QString &to, QString *error)
{
    if (!syncToDisk(from, false))
        return setError(error, QStringLiteral("scrittura su disco non riuscita: ") + systemError());
    // rename() puts the new file in place of the old one in one step: at every moment the
    // name holds either the old file or the new, whole.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return setError(error, systemError());
    syncToDisk(QFileInfo(to).absolutePath(), true);
    return true;
}

bool ArchiveBackup::copySqlite(const QString &source, const QString &destination, QString *error,
                               int timeLimitMs, TaskControl *control)
{
    const QFileInfo target(destination);
    if (QFileInfo::exists(destination) && QFileInfo(source).exists() &&
        target.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return setError(error, QStringLiteral("il file scelto è l'archivio stesso"));
    if (!target.absoluteDir().exists())
        return setError(error, QStringLiteral("la cartella non esiste: ") + target.absolutePath());
    if (!QFileInfo(source).isFile())
        return setError(error, QStringLiteral("file non trovato: ") + source);

    // Beside the destination, so that the last step is a rename on one disk.
    const QString temporary = temporaryBeside(destination);
    TimeLimit limit(timeLimitMs, control);
    QString problem;
    // A copy is readable by whoever may read the archive: owner-only for this user's own
    // archive, as shared as a shared archive is. Once checked, it takes its name whatever
    // the doctor asks meanwhile.
    auto commit = [control, &problem] {
        if (!control || control->passCommitPoint())
            return true;
        problem = kStopped;
        return false;
    };
    if (!backupPages(source, temporary, limit, &problem) || !checkFile(temporary, &problem, &limit) ||
        !FilePermissions::copyMode(source, temporary) || !commit() ||
        !replaceFile(temporary, destination, &problem)) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        return setError(error, problem);
    }
    return true;
}

QString ArchiveBackup::pgDumpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

bool ArchiveBackup::dumpPostgres(const QString &address, const QString &destination, QString *error,
                                 TaskControl *control)
{
    const QString program = pgDumpProgram();
    if (program.isEmpty())
        return setError(error, QStringLiteral("pg_dump non è installato"));
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
        return setError(error, QStringLiteral("indirizzo PostgreSQL non valido: %1").arg(address));
    const QFileInfo target(destination);
    if (!target.absoluteDir().exists())
        return setError(error, QStringLiteral("la cartella non esiste: ") + target.absolutePath());

    const QString temporary = temporaryBeside(destination);
    // Each value is one argument of its own: nothing in the address reaches a shell. The
    // password comes from ~/.pgpass, never from a prompt (there is no terminal).
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                          QStringLiteral("--file=") + temporary, QStringLiteral("--host=") + url.host(),
                          QStringLiteral("--port=") + QString::number(url.port(5432))};
    if (!url.userName().isEmpty())
        arguments << QStringLiteral("--username=") + url.userName();
    arguments << QStringLiteral("--dbname=") + url.path().mid(1);
    QProcess dump;
    if (control)
        control->phase(QStringLiteral("copia dell'archivio dal server"));
    dump.start(program, arguments);
    bool finished = false;
    bool stopped = false;
    // Looked at every tenth of a second: a stop ends pg_dump and leaves no file.
    while (!(finished = dump.waitForFinished(100)) && dump.state() != QProcess::NotRunning) {
        if (control && control->stopRequested()) {
            stopped = true;
            dump.kill();
            dump.waitForFinished(-1);
            break;
        }
        if (control)
            control->report(QFileInfo(temporary).size());
    }
    if (stopped || !finished || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        const QString text = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
        QFile::remove(temporary);
        return setError(error, stopped ? kStopped : (text.isEmpty() ? dump.errorString() : text));
    }
    // The dump is read back whole by pg_restore's listing before it counts as a copy.
    const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (control)
        control->phase(QStringLiteral("verifica della copia"));
    if (!restore.isEmpty()) {
        QProcess list;
        list.start(restore, {QStringLiteral("--list"), temporary});
        if (!list.waitForFinished(-1) || list.exitCode() != 0) {
            QFile::remove(temporary);
            return setError(error, QStringLiteral("la copia non è leggibile: ") +
                                       QString::fromLocal8Bit(list.readAllStandardError()).trimmed());
        }
    }
    QString problem;
    // The server's archive has no file whose permissions a copy could follow: the dump
    // holds every patient, and is the user's alone.
    FilePermissions::makePrivate(temporary);
    if (control && !control->passCommitPoint()) {
        QFile::remove(temporary);
        return setError(error, kStopped);
    }
    if (!replaceFile(temporary, destination, &problem)) {
        QFile::remove(temporary);
        return setError(error, problem);
    }
    return true;
}

QString ArchiveBackup::doneMessage(const QString &path, qint64 size)
{
    return QStringLiteral("copia di backup eseguita su ") + path + QStringLiteral("\n") +
           QStringLiteral("dimensioni file: ") + QString::number(size) + QStringLiteral(" bytes");
}

QString ArchiveBackup::stoppedMessage()
{
    return QStringLiteral("backup interrotto: nessuna copia è stata scritta");
}

void ArchiveBackup::backupArchivio(Prompter &prompter, const QString &location, const QString &dataFolder,
                                   const QDate &today, WorkRunner *runner)
{
    const QString failed = QStringLiteral("backup non eseguito ");
    const bool postgres = Database::isPostgresUrl(location);
    if (postgres && pgDumpProgram().isEmpty()) {
        // Nothing to copy from here: the server keeps the archive, and its own backups.
        prompter.inform(failed + QStringLiteral("(l'archivio è sul server PostgreSQL e pg_dump non è installato "
                                                "su questo computer: valgono le copie di sicurezza del server)"),
                        QStringLiteral("backup archivio"), PromptIcon::Warning);
        return;
    }
    const QString folderPath = folder(dataFolder);
    FilePermissions::makePrivateFolder(folderPath);
    const std::optional<QString> chosen = prompter.chooseFile(
        QStringLiteral("backup archivio"),
        postgres ? QStringLiteral("copia PostgreSQL (*.dump)") : QStringLiteral("archivio Velk (*.db)"), true,
        QDir(folderPath).filePath(defaultFileName(today, postgres)));
    if (!chosen || chosen->trimmed().isEmpty()) {
        prompter.inform(failed + QStringLiteral("(annullato dall'utente)"), QStringLiteral("backup archivio"),
                        PromptIcon::Warning);
        return;
    }
    QString error;
    bool ok = false;
    bool stopped = false;
    InlineWorkRunner inLine;
    (runner ? *runner : inLine)
        .run(QStringLiteral("backup archivio"), QStringLiteral("copia di backup in ") + *chosen,
             [&](TaskControl &control) {
                 ok = postgres ? dumpPostgres(location, *chosen, &error, &control)
                               : copySqlite(location, *chosen, &error, 0, &control);
                 stopped = !ok && control.stopRequested();
             });
    if (stopped) {
        prompter.inform(stoppedMessage(), QStringLiteral("backup archivio"), PromptIcon::Warning);
        return;
    }
    if (!ok) {
        prompter.inform(failed + error, QStringLiteral("backup archivio"), PromptIcon::Critical);
        return;
    }
    prompter.inform(doneMessage(*chosen, QFileInfo(*chosen).size()), QStringLiteral("backup archivio"),
                    PromptIcon::Information);
}
