#pragma once

#include <QString>
#include <memory>

#include "Prompter.h"

class ArchiveDb;
class DiagnosticLog;
class ServiceDb;
class Settings;

/// Which archive this run uses and how it was reached; decided once at start-up.
struct ArchiveLocationState {
    QString archivePath;        ///< the archive in use: a file or a postgresql:// address
    QString localArchivePath;   ///< "arc2003.db" of the data folder
    QString recordedRemotePath; ///< record 45's `testo`: the remote archive recorded last
    bool remoteMode = false;    ///< the remote archive was asked for at this start
    bool remoteConnected = false;
    bool automaticFallback = false; ///< record 46, read only at a start that applies record 45
    int serviceOption = 0;          ///< start/"service_option": 0 local, 1 remote, 2 shared

    enum class Indicator { None, Connected, NotConnected };
    /// What the remote indicator shows: nothing in local mode.
    Indicator indicator() const;
    /// True when the archive in use is the remote one recorded in record 45.
    bool usingRecordedRemote() const;
    /// The text of "indica database attivo".
    QString activeDatabaseText() const;
};

/// Opens the service database and the archive at start-up: the pending remote request
/// of record 45, the remote archive with its fallback to the local one, and the
/// messages that end the program when neither can be opened.
class ArchiveLocation {
public:
    ArchiveLocation(Settings &settings, Prompter &prompter, const QString &dataFolder,
                    ArchiveLocationState &state);

    /// Opens (with `create`, makes with its factory content) the service database and
    /// applies record 45. Nothing when the program must end; the reason was shown.
    std::unique_ptr<ServiceDb> openService(bool create);
    /// Opens the archive in use (with `createLocal`, first makes an empty local
    /// archive). Nothing when the program must end; the reason was shown.
    std::unique_ptr<ArchiveDb> openArchive(bool createLocal);

    /// Refusals and failures are also written here (and on standard error).
    void setLog(const DiagnosticLog *log) { m_log = log; }

    static QString missingArchiveMessage(const QString &dataFolder);
    static QString missingServiceMessage(const QString &error, const QString &path);
    /// The local archive is there but cannot be used: damaged, or not Velk's archive.
    /// `detail` says what is wrong with the file ("è vuoto (0 byte)").
    static QString unusableArchiveMessage(const QString &dataFolder, const QString &detail);
    static QString unusableServiceMessage(const QString &detail, const QString &path);
    /// An archive address that carried a password, shown without it.
    static QString passwordRefusedMessage(const QString &addressWithoutPassword);
    /// Panel 2 of the status bar and its tooltip for a "service_option".
    static QString serviceOptionText(int option);
    static QString serviceOptionTip(int option);
    /// Tooltip of the "connected" indicator after a successful opening.
    static QString connectedTip(const QString &archivePath);

private:
    bool failWithMissingArchive(const QString &error);
    bool failWithUnusableArchive(const QString &detail);
    PromptAnswer show(const PromptMessage &message);

    Settings &m_settings;
    Prompter &m_prompter;
    QString m_dataFolder;
    ArchiveLocationState &m_state;
    const DiagnosticLog *m_log = nullptr;
};
