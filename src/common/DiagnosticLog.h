#pragma once

#include <QString>

class Clock;

/// The append-only run log "velklog.txt": one line per entry, the time of day as
/// HH:MM:SS followed at once by the text. The file is opened for each entry and closed
/// again; a failure to write is silent.
class DiagnosticLog {
public:
    DiagnosticLog() = default;
    DiagnosticLog(const QString &path, const Clock *clock);

    void setPath(const QString &path) { m_path = path; }
    QString path() const { return m_path; }

    /// Appends the time and `text`.
    void write(const QString &text) const;
    /// Appends the time, `text`, and `value` after a space.
    void write(const QString &text, const QString &value) const;
    /// Appends `text` without the time.
    void writeRaw(const QString &text) const;

    /// `text` with its control characters written out ("\\n", "\\0", "\\x1B"...), so that
    /// a name or a file's content never breaks a line of the log nor steers a terminal.
    static QString escaped(const QString &text);

private:
    QString m_path;
    const Clock *m_clock = nullptr;
};
