#pragma once

#include "AppConfig.h"
#include "ArchiveLocation.h"
#include "CalcState.h"
#include "Clock.h"
#include "DiagnosticLog.h"
#include "DoseModel.h"
#include "FolderLock.h"
#include "HtmlLayout.h"
#include "MillewinState.h"
#include "PatientInHand.h"

#include <QDate>
#include <QString>
#include <memory>

class ArchiveDb;
class ServiceDb;
class SecretStore;
class Settings;

/// Everything a run of the program shares: settings, log, the open databases, the
/// configuration read at start-up and the program-wide switches. Made by start-up and
/// passed by reference; there is one per run.
class Session {
public:
    Session(const QString &dataFolder, std::unique_ptr<Settings> settings, std::unique_ptr<Clock> clock);
    ~Session();

    QString dataFolder() const { return m_dataFolder; }
    Settings &settings() { return *m_settings; }
    const Clock &clock() const { return *m_clock; }
    DiagnosticLog &log() { return m_log; }

    ServiceDb *service() { return m_service.get(); }
    ArchiveDb *archive() { return m_archive.get(); }
    void setService(std::unique_ptr<ServiceDb> service);
    void setArchive(std::unique_ptr<ArchiveDb> archive);
    /// Closes the archive (shutdown); the service database stays until the end.
    void closeArchive();

    AppConfig config;

    // Program-wide switches and values fixed at start-up.
    bool loading = false;
    bool firstActivation = true;
    bool diagnosticMode = false;
    bool passwordSkip = false;
    bool millewinExams = true;     ///< millewindb/Accertamenti
    bool millewinDiary = true;     ///< millewindb/Diario
    bool millewinSummary = true;   ///< millewindb/Sintetico
    bool decimalPointMode = false; ///< the user's decimal separator is not a comma
    QDate startDate;
    QString commandLine;
    QString doctorName; ///< the current user's name: signs the reports
    int currentUser = 0; ///< 0 with one user only, else 1 to 3 (the password's key)
    QString doctorCode;
    bool pazienteCaricato = false;
    /// Which archive is in use and how it was reached (fixed at start-up).
    ArchiveLocationState location;
    /// The patient loaded in the main window.
    PatientInHand patient;
    /// The calculation in progress (inputs, results, decisions, schedule).
    CalcState calc;
    /// The dose model read at start-up (the model editor may change it).
    DoseModel model;
    /// The report page's layout read at start-up (the layout editor changes it).
    HtmlLayout htmlLayout;

    /// The Millewin link: its connection, `mw_attivo`, `mw_login_ok`.
    MillewinState millewin;
    /// Where the user's secrets are kept (the Millewin account's password).
    SecretStore &secrets();

    // Millewin exam codes read at start-up.
    QString inrMwCode, inrNtCode, inrDescr, inrOrigin, tpMwinCode, tpDescr, milleMode;
    /// "INR_NT_Code" as read at start-up: the write-back's, whatever the menu sets later.
    QString writeBackInrNtCode;

    /// The decimal separator the program writes into its boxes.
    QChar decimalSeparator() const { return decimalPointMode ? QLatin1Char('.') : QLatin1Char(','); }
    /// The default target INR as shown in `Text5`.
    QString defaultTargetText() const
    {
        return decimalPointMode ? QStringLiteral("2.5") : QStringLiteral("2,5");
    }

    /// Takes the single-instance lock of this data folder; false when another instance
    /// holds it or the folder cannot be written (`folderNotWritable` tells which).
    bool lockInstance();
    /// After a failed `lockInstance`: the lock could not even be made, because the data
    /// folder cannot be created or written.
    bool folderNotWritable() const { return m_folderNotWritable; }

    static const QString lineBreak;     ///< CR LF
    static const QString separatorLine; ///< CR LF, 58 "_", CR LF

private:
    QString m_dataFolder;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Clock> m_clock;
    DiagnosticLog m_log;
    std::unique_ptr<ServiceDb> m_service;
    std::unique_ptr<ArchiveDb> m_archive;
    std::unique_ptr<FolderLock> m_lock;
    std::unique_ptr<SecretStore> m_secrets;
    bool m_folderNotWritable = false;
};
