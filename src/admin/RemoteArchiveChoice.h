#pragma once

#include <QString>
#include <functional>

class Prompter;
class ServiceDb;
class Settings;
struct ArchiveLocationState;

/// The frame "accesso remoto" of the settings panel: whether the archive is opened
/// from the data folder or from the practice's remote archive (a SQLite file on a
/// network share or a PostgreSQL address), and whether the local archive may stand in
/// when the remote one cannot be reached. Everything takes effect at the next start.
class RemoteArchiveChoice {
public:
    /// True when a file lies on a network file system (NFS, SMB and the like).
    using NetworkTest = std::function<bool(const QString &path)>;

    RemoteArchiveChoice(Settings &settings, ServiceDb &service, Prompter &prompter,
                        ArchiveLocationState &location);

    /// Replaces the test of a network file system (tests).
    void setNetworkTest(NetworkTest test) { m_isNetwork = std::move(test); }

    /// The choices in force when the panel opens.
    bool remote() const { return m_remote; }
    QString path() const { return m_path; }
    bool autoLocal() const { return m_autoLocal; }

    /// A remote archive file picked in the file dialog (nothing: cancelled).
    void fileChosen(const std::optional<QString> &file);
    /// A PostgreSQL address typed in; refused (false, with a message) when it is not one
    /// or carries a password.
    bool addressTyped(const QString &address);

    /// "database remoto": asks when the archive does not look remote; false when the
    /// doctor stopped (the choice stays local).
    bool chooseRemote();
    /// "database locale".
    void chooseLocal();
    /// "avvio auto in locale se non disponibile remoto".
    void setAutoLocal(bool on) { m_autoLocal = on; }

    /// "Salva ed esci": records 45 and 46.
    bool save(QString *error = nullptr);

    /// The network file systems' test used by the program.
    static bool onNetworkFileSystem(const QString &path);

private:
    void restartNotice();

    Settings &m_settings;
    ServiceDb &m_service;
    Prompter &m_prompter;
    ArchiveLocationState &m_location;
    NetworkTest m_isNetwork;
    bool m_remote = false;
    QString m_path;
    bool m_autoLocal = false;
};
