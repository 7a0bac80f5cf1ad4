#include "ArchiveCompaction.h"

#include "CompanionLock.h"
#include "Database.h"
#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "Prompter.h"
#include "TaskConnection.h"
#include "TaskControl.h"
#include "WorkRunner.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

namespace {

using Outcome = ArchiveCompaction::Outcome;

Outcome failed(Outcome::Kind kind, const QString &text)
{
    Outcome out;
    out.kind = kind;
    out.error = text;
    return out;
}

// The rows of each table, to compare the compacted file with the original.
QList<qint64> rowCounts(const QSqlDatabase &db, bool *ok)
{
    QList<qint64> counts;
    QSqlQuery q(db);
    const QStringList tables = db.tables();
    for (const char *table : {"clienti", "rilievi", "eventi", "rilievi_cancellati"}) {
        if (!tables.contains(QString::fromLatin1(table))) {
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

// SQLite's own check of every page and index; empty when the file is sound.
QString integrityProblem(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QStringList problems;
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return q.lastError().text();
    while (q.next())
        problems << q.value(0).toString();
    if (q.lastError().isValid())
        return q.lastError().text();
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return problems.mid(0, 3).join(QStringLiteral("; "));
}

bool isBusy(const QSqlError &error)
{
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another connection holds the file.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6") ||
           error.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

} // namespace

QString ArchiveCompaction::inUseMessage()
{
    return QStringLiteral(
        "L'archivio è in uso su un'altra postazione: chiudere Velk sulle altre postazioni e "
        "riprovare");
}

ArchiveCompaction::Outcome ArchiveCompaction::compact(const QString &archivePath, TaskControl *control)
{
    const QFileInfo info(archivePath);
    if (!info.isFile())
        return failed(Outcome::Kind::Failed, QStringLiteral("file non trovato: ") + archivePath);

    // Every Velk with the archive open holds its companion lock shared: taken exclusively
    // here, nobody can open it meanwhile either.
    CompanionLock::Outcome locked = CompanionLock::Outcome::Failed;
    QString lockError;
    const auto lock = CompanionLock::take(archivePath, CompanionLock::Mode::Exclusive, &locked, &lockError);
    if (locked == CompanionLock::Outcome::Busy)
        return failed(Outcome::Kind::InUse, inUseMessage());
    if (!lock)
        return failed(Outcome::Kind::Failed, lockError);

    // The old pages go into the rollback journal beside the archive while the new ones are
    // written: room for about the archive's size is needed there.
    const QStorageInfo disk(info.absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < info.size())
        return failed(Outcome::Kind::Failed,
                      QStringLiteral("spazio su disco insufficiente: servono %1 bytes liberi, "
                                     "ce ne sono %2")
                          .arg(info.size())
                          .arg(disk.bytesAvailable()));

    QString openError;
    auto db = Database::openSqlite(archivePath, true, &openError);
    if (!db)
        return failed(Outcome::Kind::Failed, openError);
    QSqlDatabase sql = db->db();
    // Until the file is rewritten a stop interrupts the statement running and leaves it
    // as it was.
    auto interrupter = std::make_unique<ConnectionInterrupter>(*db, control);
    auto stopped = [control] { return control && control->stopRequested(); };
    if (control)
        control->phase(QStringLiteral("controllo dell'archivio"));
    // A damaged file is not rewritten: the copy would lose what cannot be read.
    const QString damage = integrityProblem(sql);
    if (stopped())
        return failed(Outcome::Kind::Stopped, QString());
    if (!damage.isEmpty())
        return failed(Outcome::Kind::Failed, QStringLiteral("l'archivio è danneggiato: ") + damage);
    bool ok = true;
    const QList<qint64> before = rowCounts(sql, &ok);
    if (stopped())
        return failed(Outcome::Kind::Stopped, QString());
    if (!ok)
        return failed(Outcome::Kind::Failed, QStringLiteral("archivio non leggibile"));

    Outcome out;
    out.sizeBefore = info.size();
    QSqlQuery q(sql);
    // The working copy is kept in memory: only the journal needs room on the disk.
    q.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    if (control)
        control->phase(QStringLiteral("compattazione dell'archivio"));
    if (stopped())
        return failed(Outcome::Kind::Stopped, QString());
    const bool vacuumed = q.exec(QStringLiteral("VACUUM"));
    interrupter.reset();
    if (!vacuumed) {
        // VACUUM is one transaction: on any failure, a stop included, the file is as it was.
        if (stopped())
            return failed(Outcome::Kind::Stopped, QString());
        const QSqlError e = q.lastError();
        if (isBusy(e))
            return failed(
                Outcome::Kind::Failed,
                QStringLiteral("l'archivio è in uso da un altro programma o da un'altra postazione (") +
                    e.text() + QStringLiteral(")"));
        return failed(Outcome::Kind::Failed, e.text());
    }
    q.finish();
    // Rewritten: the check runs to its end, whatever the doctor asks now.
    if (control) {
        control->setStoppable(false);
        control->phase(QStringLiteral("verifica dell'archivio compattato"));
    }

    QString problem = integrityProblem(sql);
    if (problem.isEmpty()) {
        bool counted = true;
        const QList<qint64> after = rowCounts(sql, &counted);
        if (!counted || after != before)
            problem = QStringLiteral("l'archivio compattato non contiene tutte le righe");
    }
    out.sizeAfter = QFileInfo(archivePath).size();
    if (!problem.isEmpty()) {
        out.kind = Outcome::Kind::Checked;
        out.error = problem;
        return out;
    }
    out.kind = Outcome::Kind::Done;
    return out;
}

bool ArchiveCompaction::compact(const QString &archivePath, QString *error)
{
    const Outcome out = compact(archivePath);
    if (out.kind == Outcome::Kind::Done)
        return true;
    if (error)
        *error = out.error;
    return false;
}

QString ArchiveCompaction::message(const Outcome &out)
{
    switch (out.kind) {
    case Outcome::Kind::Done:
        return QStringLiteral("operazione completata");
    case Outcome::Kind::InUse:
        return inUseMessage();
    case Outcome::Kind::Checked:
        return QStringLiteral(
                   "la compattazione è stata eseguita, ma il controllo dell'archivio compattato ha "
                   "trovato un problema:\n") +
               out.error +
               QStringLiteral(
                   "\nControllare i dati e, se mancasse qualcosa, ripristinare l'ultima copia di backup.");
    case Outcome::Kind::Stopped:
        return QStringLiteral("compattazione interrotta: l'archivio è rimasto com'era");
    case Outcome::Kind::Failed:
    case Outcome::Kind::Cancelled:
        break;
    }
    return QStringLiteral("compattazione non eseguita: l'archivio è rimasto com'era\n") + out.error;
}

ArchiveCompaction::Outcome ArchiveCompaction::compattaDatabase(
    Prompter &prompter, const QString &localArchive, bool localInUse, const std::function<void()> &closeInUse,
    const std::function<bool(QString *error)> &reopenInUse, const DiagnosticLog *log, WorkRunner *runner)
{
    if (prompter.ask({QStringLiteral("Prima di ogni operazione di manutenzione è bene eseguire un backup "
                                     "dell'archivio.\nProseguo?"),
                      QStringLiteral("Conferma procedura"), PromptButtons::YesNoCancel, PromptIcon::Question}) !=
        PromptAnswer::Yes)
        return failed(Outcome::Kind::Cancelled, QString());
    const QString where = QStringLiteral("start:compatta_click");
    if (log)
        log->write(QStringLiteral(">[") + where + QStringLiteral("]compattazione di ") + localArchive);
    // Only the local file is compacted; a remote archive in use stays open meanwhile.
    if (localInUse)
        closeInUse();
    Outcome out;
    InlineWorkRunner inLine;
    (runner ? *runner : inLine)
        .run(QStringLiteral("compatta database"), QStringLiteral("compattazione di ") + localArchive,
             [&out, &localArchive](TaskControl &control) { out = compact(localArchive, &control); });
    QString reopenError;
    const bool reopened = !localInUse || reopenInUse(&reopenError);
    QString text = message(out);
    if (!reopened) {
        text += QStringLiteral("\narchivio non riaperto: ") + reopenError;
        out.error += (out.error.isEmpty() ? QString() : QStringLiteral("\n")) +
                     QStringLiteral("archivio non riaperto: ") + reopenError;
    }
    if (out.kind == Outcome::Kind::Done && log)
        log->write(QStringLiteral(">[%1]compattazione eseguita: %2 bytes, prima %3")
                       .arg(where)
                       .arg(out.sizeAfter)
                       .arg(out.sizeBefore));
    if (out.kind == Outcome::Kind::Done && reopened)
        prompter.inform(text);
    else if (out.kind == Outcome::Kind::Stopped && reopened)
        prompter.inform(text, QStringLiteral("compatta database"), PromptIcon::Warning);
    else
        FailureReport::show(prompter, log, where,
                            {text, QStringLiteral("compatta database"), PromptButtons::Ok,
                             out.kind == Outcome::Kind::InUse ? PromptIcon::Warning : PromptIcon::Critical});
    return out;
}
