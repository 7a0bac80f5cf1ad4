#include "AutoBackup.h"

#include "ArchiveBackup.h"
#include "Database.h"
#include "DiagnosticLog.h"
#include "FilePermissions.h"
#include "Prompter.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("backup");
}

int AutoBackup::copies(const Settings &settings)
{
    bool ok = false;
    const int n = settings.value(kSection, QStringLiteral("copie_automatiche"), QString::number(defaultCopies))
                      .trimmed()
                      .toInt(&ok);
    return ok ? std::max(0, n) : defaultCopies;
}

QString AutoBackup::fileName(const QDate &day)
{
    return QStringLiteral("arc2003-auto-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db");
}

QStringList AutoBackup::existing(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^arc2003-auto-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    QStringList found;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &f : files)
        if (name.match(f).hasMatch())
            found << f;
    return found; // the date in the name orders them
}

AutoBackup::Outcome AutoBackup::run(const QString &location, const QString &dataFolder, const QDate &day, int keep,
                                    int timeLimit)
{
    Outcome out;
    if (keep <= 0)
        return out;
    if (Database::isPostgresUrl(location) || !QFileInfo(location).isFile()) {
        out.kind = Outcome::Kind::NotSqlite;
        return out;
    }
    const QString folder = ArchiveBackup::folder(dataFolder);
    out.file = QDir(folder).filePath(fileName(day));
    if (QFile::exists(out.file)) {
        out.kind = Outcome::Kind::NotDue;
    } else if (!FilePermissions::makePrivateFolder(folder)) {
        out.kind = Outcome::Kind::Failed;
        out.error = QStringLiteral("impossibile creare la cartella ") + folder;
        return out;
    } else if (!ArchiveBackup::copySqlite(location, out.file, &out.error, timeLimit)) {
        out.kind = Outcome::Kind::Failed;
        return out;
    } else {
        out.kind = Outcome::Kind::Done;
    }
    // Only once today's copy is there do the oldest go.
    const QStringList copies = existing(folder);
    for (qsizetype i = 0; i < copies.size() - keep; ++i)
        if (QFile::remove(QDir(folder).filePath(copies.at(i))))
            ++out.removed;
    return out;
}

AutoBackup::Outcome AutoBackup::onExit(const QString &location, const QString &dataFolder, const QDate &day,
                                       Settings &settings, DiagnosticLog &log, Prompter &prompter)
{
    const Outcome out = run(location, dataFolder, day, copies(settings));
    if (out.kind == Outcome::Kind::Done)
        log.write(QStringLiteral(">[start:frm_unload]copia automatica dell'archivio: ") + out.file);
    if (out.kind != Outcome::Kind::Failed)
        return out;
    log.write(QStringLiteral(">[start:frm_unload]copia automatica dell'archivio non riuscita: ") + out.error);
    const QString shownKey = QStringLiteral("errore_mostrato");
    const QString today = day.toString(Qt::ISODate);
    if (settings.value(kSection, shownKey, QString()) == today)
        return out;
    settings.setValue(kSection, shownKey, today);
    prompter.inform(QStringLiteral("La copia automatica dell'archivio non è riuscita:\n") + out.error +
                        QStringLiteral("\n\nL'archivio non è stato toccato. Eseguire una copia con "
                                       "\"Gestione archivio\" > \"backup archivio\"."),
                    QStringLiteral("copia automatica"), PromptIcon::Warning);
    return out;
}
