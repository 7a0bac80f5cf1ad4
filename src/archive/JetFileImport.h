#pragma once

#include "JetImport.h"
#include "JetReader.h"

#include <QString>
#include <functional>
#include <optional>

class DiagnosticLog;

/// The import of an existing Jet archive ("arc2003.mdb", and optionally its service file)
/// into a data folder, from the files to the databases: the files are read by the reader
/// process under its limits (JetReader), then the copies are imported (JetImport). Into a
/// folder without an archive both databases are made aside and put in place together, as
/// at a first start: a kill at any moment leaves the folder as it was or complete (the
/// next start completes a service database left beside an archive in place). The caller
/// holds the folder's lock (FolderLock); the scratch files of an interrupted run are
/// removed first.
class JetFileImport {
public:
    struct Request {
        QString archiveFile; ///< the Jet archive
        QString serviceFile; ///< the Jet service file, or empty
        QString dataFolder;  ///< the archive is its "arc2003.db"
        bool merge = false;  ///< join an archive that has patients (else it is refused)
    };

    JetFileImport(const Request &request, const DiagnosticLog *log) : m_request(request), m_log(log) {}
    void setProgress(JetImport::Progress progress) { m_progress = std::move(progress); }
    /// Asked while the files are read; true stops the import before anything is written.
    void setStopRequest(std::function<bool()> stop) { m_stop = std::move(stop); }
    void setLimits(const JetReader::Limits &limits) { m_limits = limits; }

    /// The report, or nothing with the reason in `error` (the limit message when a file
    /// was damaged or too large); `stopped` tells a stop asked for.
    std::optional<JetImport::Report> run(QString *error, bool *stopped = nullptr);

    /// The tables read from an archive file and from a service file.
    static QStringList archiveTables();
    static QStringList serviceTables();

private:
    Request m_request;
    const DiagnosticLog *m_log;
    JetImport::Progress m_progress;
    std::function<bool()> m_stop;
    JetReader::Limits m_limits = JetReader::Limits::fromEnvironment();
};
