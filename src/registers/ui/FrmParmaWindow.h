#pragma once

#include "CentreReport.h"

#include <QDialog>
#include <functional>
#include <memory>

class BackgroundTask;
class CentreReadingsModel;
class Clock;
class Database;
class FunctionTableModel;
class Prompter;
class QDateEdit;
class QLabel;
class QLineEdit;
class Settings;

/// The window `frmParma`: the patients and the readings of a period, and the report
/// "TAOData" for the surveillance centre written to a file, put on the clipboard and
/// opened for the doctor to check. The lists, the report and the exports are read and
/// written off the window's thread, one at a time; the window shows how far each has gone
/// and can stop it. The readings grid reads the rows it shows a page at a time.
class FrmParmaWindow : public QDialog {
    Q_OBJECT
public:
    /// `patientNumber` is the run's counter of exported patients (`idpaz`); the report is
    /// written into `outputFolder` unless the doctor chooses another file.
    FrmParmaWindow(Database &archive, Prompter &prompter, const Clock &clock, int &patientNumber,
                   const QString &outputFolder, QChar separator = QLatin1Char(','),
                   QWidget *parent = nullptr);
    ~FrmParmaWindow() override;

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Opens a file with the desktop's program for it (tests record instead).
    void setFileOpener(std::function<void(const QString &)> opener) { m_open = std::move(opener); }

    /// "ESEGUI" and "Crea Report": the readings again, then the report.
    void creaReport();
    /// "Carica Rilievi".
    void caricaRilievi();
    /// True while the lists, a report or an export are being read or written.
    bool busy() const;
    /// "Esporta" > "Griglia Pazienti" (`patients` true) or "Griglia Rilievi".
    void esportaGriglia(bool patients);
    /// "salva report in...": the file the next report is written to.
    void chooseReportFile();

    /// The file of the latest report, empty before the first.
    QString lastReport() const { return m_lastReport; }

protected:
    /// Closing stops the work in progress: no report is written then.
    void done(int result) override;

private:
    void open();
    void showPatients(QList<CentrePatientLine> lines);
    void showReadings(const QDate &from, const QDate &to, QList<int> codes);
    /// The readings of the period read for the grid, or why they could not be.
    void readingsRead(const QDate &from, const QDate &to, std::shared_ptr<QList<int>> codes,
                      const QString &error);
    /// Reads the period's readings into the grid, then runs `then` (unless stopped).
    void loadReadings(std::function<void()> then);
    /// The questions, then the report written off the window's thread.
    void askAndBuild();

    Database &m_archive;
    Prompter &m_prompter;
    const Clock &m_clock;
    int &m_patientNumber;
    QString m_outputFolder;
    QChar m_separator;
    QString m_chosenFile; ///< a file the doctor chose; empty: the folder and the year's name
    Settings *m_settings = nullptr;
    std::function<void(const QString &)> m_open;
    QString m_lastReport;
    bool m_archiveReadable = true;

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_centre = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_software = nullptr;
    FunctionTableModel *m_patients = nullptr;
    CentreReadingsModel *m_readings = nullptr;
    QLabel *m_patientsLabel = nullptr;
    QLabel *m_readingsLabel = nullptr;
    QList<CentrePatientLine> m_patientLines;
    QDate m_readingsFrom; ///< the period the readings grid shows
    QDate m_readingsTo;
    BackgroundTask *m_task = nullptr;
};
