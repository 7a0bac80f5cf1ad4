#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DesktopHandler;
class DiagnosticLog;
class Prompter;

/// A program of the desktop that can open files, as its desktop file describes it.
struct DesktopProgram {
    QString name;             ///< "Visualizzatore di documenti"
    QString exec;             ///< the command line with its field codes ("evince %U")
    bool handlesType = false; ///< it declares the type of the file being opened
};

/// Opens the documents of the program's help folder with the desktop's program for
/// their type (`apri_documento`).
class DocumentOpener {
public:
    /// Asks which program should open a file whose type has none: the index into the
    /// list, or nothing when the doctor cancels.
    using ProgramChooser =
        std::function<std::optional<int>(const QString &path, const QList<DesktopProgram> &programs)>;

    enum class Outcome { Opened, OpenedWith, Missing, Cancelled, Failed };

    /// `helpFolder` is the folder holding the documents; messages go to `prompter` and
    /// the failures to `log` (both may be missing).
    DocumentOpener(const DesktopHandler &desktop, const QString &helpFolder, Prompter *prompter = nullptr,
                   const DiagnosticLog *log = nullptr);

    void setProgramChooser(ProgramChooser chooser) { m_chooser = std::move(chooser); }

    /// The full path of a help document.
    QString path(const QString &document) const;
    /// Opens a help document ("help.htm", "TAO.htm"). A missing document is named in a
    /// message; a type no program is set for is offered to the programs of the desktop.
    Outcome apri_documento(const QString &document) const;

    /// The programs of the desktop (its desktop files, those that open files), the ones
    /// declaring `mimeType` first, each group by name.
    static QList<DesktopProgram> desktopPrograms(const QString &mimeType);
    /// The arguments that start `program` on `path`: its command line with the file in
    /// place of its field code (or appended when it has none), other field codes dropped.
    static QStringList commandFor(const DesktopProgram &program, const QString &path);

private:
    void fail(const QString &path) const;

    const DesktopHandler &m_desktop;
    QString m_folder;
    Prompter *m_prompter;
    const DiagnosticLog *m_log;
    ProgramChooser m_chooser;
};
