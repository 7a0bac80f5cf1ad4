#pragma once

#include <QString>
#include <QStringList>

/// The desktop's own programs, reached through the freedesktop.org tools (`xdg-open`,
/// `xdg-email`, `xdg-mime`) found on the search path. Arguments always travel as a list,
/// never through a shell.
class DesktopHandler {
public:
    virtual ~DesktopHandler() = default;

    /// The full path of a program on the search path, empty when there is none.
    virtual QString find(const QString &program) const;
    /// Starts a program without waiting for it; false when it could not be started.
    virtual bool start(const QString &program, const QStringList &arguments) const;
    /// Runs a short query program and returns what it printed, trimmed; empty when it
    /// is missing, fails or takes longer than a few seconds.
    virtual QString query(const QString &program, const QStringList &arguments) const;

    /// Hands an address ("mailto:…", "tel:…", "https://…", a file) to `xdg-open`.
    bool open(const QString &address) const;
    /// The desktop file of the program that handles a type ("application/pdf",
    /// "x-scheme-handler/tel"); empty when none is set or it cannot be asked.
    QString defaultHandler(const QString &mimeType) const;
    /// The type of a file as the desktop sees it; empty when it cannot be asked.
    QString fileType(const QString &path) const;
};
