#pragma once

#include "OverduePatients.h"

#include <QDialog>
#include <functional>

class BackgroundTask;
class Clock;
class Database;
class FunctionTableModel;
class Prompter;
class QLabel;
class QSpinBox;
class QTableView;
class Settings;

/// The window "pazienti da richiamare": active patients whose control date has passed (or
/// falls within the days chosen), the most overdue first. A double click loads the patient.
class FrmRichiamiWindow : public QDialog {
    Q_OBJECT
public:
    FrmRichiamiWindow(Database &archive, Prompter &prompter, const Clock &clock, QChar separator,
                      QWidget *parent = nullptr);
    ~FrmRichiamiWindow() override;

    void setSettings(Settings *settings) { m_settings = settings; }
    /// Told the id of the patient the doctor opens with a double click; the window closes.
    void setPatientOpener(std::function<void(const QString &)> opener) { m_openPatient = std::move(opener); }

    /// "aggiorna": the list again for the days chosen, read off the window's thread (also
    /// when the window opens).
    void refresh();
    /// True while the list is being read.
    bool busy() const;
    /// "copia": the list as tab-separated text on the clipboard.
    void copy();
    /// "PDF...": the list written as a PDF file chosen by the doctor.
    void savePdf();
    /// "stampa": the list on a printer.
    void print();
    /// Opens the patient of a row.
    void openRow(int row);

    const QList<OverduePatient> &patients() const { return m_patients; }

protected:
    void done(int result) override;

private:
    Database &m_archive;
    Prompter &m_prompter;
    const Clock &m_clock;
    QChar m_separator;
    Settings *m_settings = nullptr;
    std::function<void(const QString &)> m_openPatient;
    QList<OverduePatient> m_patients;

    QSpinBox *m_days = nullptr;
    QTableView *m_grid = nullptr;
    FunctionTableModel *m_model = nullptr;
    QLabel *m_count = nullptr;
    BackgroundTask *m_task = nullptr;
};
