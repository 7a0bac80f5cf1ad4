#include "DocumentOpener.h"

#include "DesktopHandler.h"
#include "DiagnosticLog.h"
#include "Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

DocumentOpener::DocumentOpener(const DesktopHandler &desktop, const QString &helpFolder, Prompter *prompter,
                               const DiagnosticLog *log)
    : m_desktop(desktop), m_folder(helpFolder), m_prompter(prompter), m_log(log)
{
}

QString DocumentOpener::path(const QString &document) const
{
    return QDir(m_folder).filePath(document);
}

void DocumentOpener::fail(const QString &path) const
{
    const QString text = QStringLiteral("Can't launch '") + path + QStringLiteral("'.");
    if (m_log)
        m_log->write(QStringLiteral(">[apri_documento]") + text);
    if (m_prompter)
        m_prompter->inform(QStringLiteral("Il documento non può essere aperto: nessun programma del computer "
                                          "riesce ad aprirlo.\n") +
                               path,
                           QStringLiteral("Velk"), PromptIcon::Warning);
}

DocumentOpener::Outcome DocumentOpener::apri_documento(const QString &document) const
{
    // Only a plain name of the help folder: nothing outside it is opened from here.
    const QString full = path(document);
    if (document.isEmpty() || document.contains(QLatin1Char('/')) || document.startsWith(QLatin1Char('.')) ||
        !QFileInfo(full).isFile()) {
        if (m_log)
            m_log->write(QStringLiteral(">[apri_documento]documento mancante: ") + full);
        if (m_prompter)
            m_prompter->inform(QStringLiteral("documento non disponibile: ") + document);
        return Outcome::Missing;
    }
    // A type without a program of its own goes to the doctor's choice, as an open-with
    // dialog does; when the desktop cannot be asked, xdg-open decides.
    const QString type = m_desktop.fileType(full);
    if (!type.isEmpty() && m_desktop.defaultHandler(type).isEmpty() && m_chooser) {
        const QList<DesktopProgram> programs = desktopPrograms(type);
        if (!programs.isEmpty()) {
            const std::optional<int> chosen = m_chooser(full, programs);
            if (!chosen)
                return Outcome::Cancelled;
            if (*chosen >= 0 && *chosen < programs.size()) {
                const QStringList command = commandFor(programs.at(*chosen), full);
                if (!command.isEmpty() && m_desktop.start(command.first(), command.mid(1)))
                    return Outcome::OpenedWith;
            }
            fail(full);
            return Outcome::Failed;
        }
    }
    if (m_desktop.open(full))
        return Outcome::Opened;
    fail(full);
    return Outcome::Failed;
}

namespace {

// The keys of a desktop file's main group, as written (its values are not lists: a
// comma or a semicolon stays in the text).
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}

} // namespace

QList<DesktopProgram> DocumentOpener::desktopPrograms(const QString &mimeType)
{
    QList<DesktopProgram> programs;
    QStringList seen;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("applications"), QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &file : files) {
            if (seen.contains(file.fileName()))
                continue; // the user's own file hides the system's
            seen << file.fileName();
            const QHash<QString, QString> entry = desktopEntry(file.absoluteFilePath());
            const QString exec = entry.value(QStringLiteral("Exec"));
            if (entry.value(QStringLiteral("Type")) != QLatin1String("Application") || exec.isEmpty() ||
                entry.value(QStringLiteral("NoDisplay")) == QLatin1String("true") ||
                entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            // Only programs that take a file.
            if (!exec.contains(QLatin1String("%f"), Qt::CaseInsensitive) &&
                !exec.contains(QLatin1String("%u"), Qt::CaseInsensitive))
                continue;
            DesktopProgram p;
            p.name = entry.value(QStringLiteral("Name[it]"), entry.value(QStringLiteral("Name")));
            p.exec = exec;
            p.handlesType = entry.value(QStringLiteral("MimeType"))
                                .split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                .contains(mimeType);
            programs << p;
        }
    }
    std::stable_sort(programs.begin(), programs.end(), [](const DesktopProgram &a, const DesktopProgram &b) {
        if (a.handlesType != b.handlesType)
            return a.handlesType;
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return programs;
}

QStringList DocumentOpener::commandFor(const DesktopProgram &program, const QString &path)
{
    const QStringList tokens = QProcess::splitCommand(program.exec);
    QStringList command;
    bool placed = false;
    for (const QString &token : tokens) {
        if (token == QLatin1String("%f") || token == QLatin1String("%F")) {
            command << path;
            placed = true;
        } else if (token == QLatin1String("%u") || token == QLatin1String("%U")) {
            command << QUrl::fromLocalFile(path).toString();
            placed = true;
        } else if (token.size() == 2 && token.startsWith(QLatin1Char('%'))) {
            continue; // %i, %c, %k and the deprecated codes carry nothing we need
        } else {
            QString t = token;
            t.replace(QStringLiteral("%%"), QStringLiteral("%"));
            command << t;
        }
    }
    if (!command.isEmpty() && !placed)
        command << path;
    return command;
}
