#include "HelpOpening.h"

#include "DesktopHandler.h"
#include "DocumentOpener.h"
#include "Paths.h"
#include "QtPrompter.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QStringList>

void openHelpDocument(QWidget *parent, const QString &document, Prompter *prompter, const DiagnosticLog *log)
{
    QtPrompter own(parent);
    DesktopHandler desktop;
    DocumentOpener opener(desktop, Paths::resourceFolder() + QStringLiteral("/help"),
                          prompter ? prompter : &own, log);
    opener.setProgramChooser([parent](const QString &path,
                                      const QList<DesktopProgram> &programs) -> std::optional<int> {
        QStringList names;
        for (const DesktopProgram &p : programs)
            names << p.name;
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            parent, QStringLiteral("Apri con"),
            QStringLiteral("Nessun programma è associato a questo tipo di documento:\n") +
                QFileInfo(path).fileName() + QStringLiteral("\n\nScegliere il programma con cui aprirlo:"),
            names, 0, false, &ok);
        if (!ok)
            return std::nullopt;
        return int(names.indexOf(chosen));
    });
    opener.apri_documento(document);
}
