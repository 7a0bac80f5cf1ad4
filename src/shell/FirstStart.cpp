#include "FirstStart.h"

#include "DataFolderCreation.h"
#include "FailureReport.h"
#include "Paths.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kWhere = QStringLiteral("start:primo_avvio");

// A line that only a start which opened both databases writes.
bool logShowsAStart(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.contains(">[start:frm_load]dati caricati") ||
            line.contains(">[start:frm_unload]programma terminato"))
            return true;
    }
    return false;
}

} // namespace

QStringList FirstStart::traces(const QString &folder, const QString &settingsPath)
{
    QStringList found;
    const QDir dir(folder);
    if (logShowsAStart(Paths::logFile(folder)))
        found << QStringLiteral("il registro velklog.txt");
    // Settings kept in the folder count once the main window has closed there.
    if (QFileInfo(settingsPath).absolutePath() == dir.absolutePath() && QFileInfo::exists(settingsPath) &&
        Settings(settingsPath).contains(QStringLiteral("start"), QStringLiteral("Width")))
        found << QStringLiteral("le impostazioni ") + QFileInfo(settingsPath).fileName();
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName().toLower();
        if (name.startsWith(QLatin1String("backup")) || name.endsWith(QLatin1String(".bak")) ||
            name == QLatin1String("arc2003c.db"))
            found << entry.fileName();
    }
    return found;
}

QString FirstStart::lostDatabasesMessage(const QString &folder, const QStringList &traces)
{
    return QStringLiteral("Attenzione: nella cartella di lavoro ") + folder +
           QStringLiteral(
               " non sono più presenti né l'archivio arc2003.db né il database di servizio service.db, "
               "ma la cartella è già stata usata da Velk (") +
           traces.join(QStringLiteral(", ")) +
           QStringLiteral(
               ").\n"
               "Velk non crea un archivio vuoto al loro posto, per non far sembrare perduti i pazienti "
               "archiviati.\n"
               "Se disponete di una copia di backup, localizzatela e copiatela in ") +
           folder +
           QStringLiteral("/\n"
                          "Per cominciare davvero con un archivio vuoto, avviate Velk su una cartella nuova "
                          "(--home).\n"
                          "Il programma adesso terminerà");
}

FirstStart::Outcome FirstStart::fail(const QString &text)
{
    FailureReport::show(
        m_prompter, &m_session.log(), kWhere,
        {text, QStringLiteral("Impossibile proseguire"), PromptButtons::Ok, PromptIcon::Critical});
    return Outcome::End;
}

FirstStart::Outcome FirstStart::run()
{
    const QString folder = m_session.dataFolder();
    QString error;
    switch (DataFolderCreation::resume(folder, &error)) {
    case DataFolderCreation::Resumed::Completed:
        FailureReport::trace(
            &m_session.log(), kWhere,
            QStringLiteral("completato il primo avvio interrotto: database di servizio al suo posto"));
        break;
    case DataFolderCreation::Resumed::Failed:
        return fail(
            QStringLiteral("Un primo avvio di Velk in questa cartella si è interrotto e non è possibile "
                           "completarlo:\n") +
            error + QStringLiteral("\nIl programma adesso terminerà"));
    case DataFolderCreation::Resumed::Nothing:
        break;
    }

    const QString service = Paths::serviceFile(folder);
    const bool serviceExists = QFileInfo::exists(service);
    if (QFileInfo::exists(Paths::archiveFile(folder)) || (serviceExists && !ServiceDb::isIncomplete(service)))
        return Outcome::NotNeeded;
    if (!serviceExists) {
        const QStringList used = traces(folder, m_session.settings().path());
        if (!used.isEmpty())
            return fail(lostDatabasesMessage(folder, used));
    }
    if (!DataFolderCreation::create(folder, &error))
        return fail(QStringLiteral(
                        "Impossibile creare l'archivio e il database di servizio nella cartella di lavoro ") +
                    folder + QStringLiteral(":\n") + error +
                    QStringLiteral("\nIl programma adesso terminerà"));
    if (serviceExists)
        FailureReport::trace(
            &m_session.log(), kWhere,
            QStringLiteral("completato il primo avvio interrotto di una versione precedente: "
                           "creati l'archivio e il database di servizio"));
    else
        m_session.log().write(QStringLiteral(">[") + kWhere +
                              QStringLiteral("]primo avvio: creati l'archivio e il database di servizio"));
    return Outcome::Created;
}
