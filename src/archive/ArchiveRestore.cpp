#include "ArchiveRestore.h"

#include "ArchiveBackup.h"
#include "ArchiveDb.h"
#include "DataFileCheck.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool rename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

const QStringList kBeside = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

} // namespace

QString ArchiveRestore::keptName(const QString &archive, const QDateTime &now)
{
    const QFileInfo info(archive);
    const QString base =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("-prima-del-ripristino-") +
                            now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    QString name = base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1.db").arg(n);
    return name;
}

std::optional<ArchiveRestore::Outcome> ArchiveRestore::restore(const QString &backup, const QString &archive,
                                                               const QDateTime &now, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<Outcome> {
        setError(error, text);
        return std::nullopt;
    };
    const QFileInfo source(backup);
    if (!source.isFile())
        return fail(QStringLiteral("file non trovato: ") + backup);
    if (QFileInfo::exists(archive) && source.canonicalFilePath() == QFileInfo(archive).canonicalFilePath())
        return fail(QStringLiteral("il file scelto è l'archivio stesso"));
    const DataFileVerdict header = DataFileCheck::inspect(backup, DataFileKind::Archive);
    if (header.problem != DataFileProblem::None)
        return fail(QStringLiteral("la copia %1 %2").arg(backup, header.detail));

    // The bytes of the copy, and only they (never a journal beside it), beside the archive;
    // checked there, so what is checked is what goes in place.
    const QString temporary = ArchiveBackup::temporaryBeside(archive);
    struct Remove {
        QString path;
        ~Remove()
        {
            for (const QString &suffix : QStringList{QString()} + kBeside)
                QFile::remove(path + suffix);
        }
    } removeTemporary{temporary};
    if (!QFile::copy(backup, temporary))
        return fail(QStringLiteral("impossibile copiare %1 accanto all'archivio").arg(backup));
    QFile::setPermissions(temporary, QFile::permissions(temporary) | QFileDevice::WriteOwner);
    QString problem;
    if (!ArchiveBackup::checkSqliteFile(temporary, &problem))
        return fail(QStringLiteral("la copia %1 non è utilizzabile: %2").arg(backup, problem));
    Outcome out;
    out.backup = backup;
    out.archive = archive;
    {
        auto db = ArchiveDb::open(temporary, &problem);
        if (!db)
            return fail(QStringLiteral("la copia %1 non è un archivio di Velk: %2").arg(backup, problem));
        out.patients = db->database().scalar(QStringLiteral("SELECT COUNT(*) FROM clienti")).toLongLong();
        out.readings = db->database().scalar(QStringLiteral("SELECT COUNT(*) FROM rilievi")).toLongLong();
    }
    for (const QString &suffix : kBeside)
        QFile::remove(temporary + suffix);

    // The archive in place is kept: a second name for the same file (or a copy where the
    // disk has no such names), then its journal and WAL files go to that name.
    const QString kept = keptName(archive, now);
    QStringList moved;
    auto undo = [&] {
        for (const QString &suffix : moved)
            rename(kept + suffix, archive + suffix);
        QFile::remove(kept);
    };
    if (QFileInfo::exists(archive)) {
        if (::link(QFile::encodeName(archive).constData(), QFile::encodeName(kept).constData()) != 0 &&
            !QFile::copy(archive, kept))
            return fail(QStringLiteral("impossibile conservare l'archivio attuale come %1: %2")
                            .arg(kept, systemError()));
        out.keptAs = kept;
    }
    for (const QString &suffix : kBeside) {
        if (!QFileInfo::exists(archive + suffix))
            continue;
        if (!rename(archive + suffix, kept + suffix)) {
            const QString why = systemError();
            undo();
            return fail(QStringLiteral("impossibile spostare %1: %2").arg(archive + suffix, why));
        }
        moved << suffix;
        out.keptFiles << kept + suffix;
    }
    // The checked copy takes the archive's name in one step.
    if (!ArchiveBackup::replaceFile(temporary, archive, &problem)) {
        undo();
        return fail(QStringLiteral("impossibile mettere la copia al posto dell'archivio: ") + problem);
    }
    return out;
}

QString ArchiveRestore::Outcome::text() const
{
    QString t = QStringLiteral("Archivio ripristinato dalla copia ") + backup + QStringLiteral("\n") +
                QStringLiteral("La copia è stata controllata (archivio di Velk, controllo di integrità): %1 "
                               "pazienti, %2 rilievi.\n")
                    .arg(patients)
                    .arg(readings);
    if (!keptAs.isEmpty())
        t += QStringLiteral("L'archivio sostituito è conservato come ") + keptAs + QStringLiteral("\n");
    if (!keptFiles.isEmpty())
        t += QStringLiteral(
                 "I file di una scrittura interrotta che gli erano accanto sono conservati con lui (non "
                 "sono stati applicati alla copia): ") +
             keptFiles.join(QStringLiteral(", ")) + QStringLiteral("\n");
    t += QStringLiteral("L'archivio in uso è ora ") + archive;
    return t;
}
