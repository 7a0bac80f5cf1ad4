#pragma once

#include "TherapyStatistics.h"

#include <QDialog>
#include <functional>

class BackgroundTask;
class Clock;
class Database;
class Prompter;
class QCheckBox;
class QDateEdit;
class QLabel;
class QTableView;
class Settings;
class StatisticsModel;
class TtrHistogram;

/// The window `frm_stat`: the therapy statistics of every active patient for a period,
/// the practice's figures above the grid, copy and spreadsheet export.
class FrmStatWindow : public QDialog {
    Q_OBJECT
public:
    /// `dataFolder` receives the workbooks opened on screen ("apri Excel").
    FrmStatWindow(Database &archive, Prompter &prompter, const Clock &clock, const QString &doctor,
                  QChar separator, const QString &dataFolder, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Opens a file with the desktop's program for it (tests record instead).
    void setFileOpener(std::function<void(const QString &)> opener) { m_open = std::move(opener); }

    /// "ESEGUI ": builds the grid for the period, reading the archive off the window's
    /// thread; the window shows how far it has gone and can stop it.
    void esegui();
    /// True while the grid is being built.
    bool busy() const;
    /// "copia negli appunti".
    void copia();
    /// "Esporta su Excel": the grid text on the clipboard, then the workbook shown or saved
    /// as "apri Excel" says.
    void esporta();

    const QList<StatisticsRow> &rows() const;
    /// The file of the latest export, empty when none was written.
    QString lastExport() const { return m_lastExport; }

protected:
    /// Closing stops the work in progress.
    void done(int result) override;

private:
    QString gridText() const;
    void showSummary();
    void openHelp();

    Database &m_archive;
    Prompter &m_prompter;
    const Clock &m_clock;
    QString m_doctor;
    QChar m_separator;
    QString m_dataFolder;
    Settings *m_settings = nullptr;
    std::function<void(const QString &)> m_open;
    QString m_lastExport;

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_openExcel = nullptr;
    QCheckBox *m_legend = nullptr;
    QTableView *m_grid = nullptr;
    StatisticsModel *m_model = nullptr;
    QLabel *m_summary = nullptr;
    TtrHistogram *m_histogram = nullptr;
    BackgroundTask *m_task = nullptr;
};
