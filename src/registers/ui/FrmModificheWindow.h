#pragma once

#include "DoseOverrides.h"

#include <QDialog>

class BackgroundTask;
class Clock;
class Database;
class FunctionTableModel;
class Prompter;
class QDateEdit;
class QLabel;
class Settings;

/// The window "modifiche alla dose proposta": how often and by how much the doctor changed
/// the proposals in a period, and whether the next INR came back in range; overall and per
/// patient, with copy and spreadsheet export.
class FrmModificheWindow : public QDialog {
    Q_OBJECT
public:
    FrmModificheWindow(Database &archive, Prompter &prompter, const Clock &clock, QChar separator,
                       QWidget *parent = nullptr);
    ~FrmModificheWindow() override;

    void setSettings(Settings *settings) { m_settings = settings; }

    /// "ESEGUI": the figures for the period, read off the window's thread.
    void esegui();
    /// True while the figures are being read.
    bool busy() const;
    /// "copia negli appunti": the figures and the grid as text.
    void copia();
    /// "Esporta su Excel": the same in a workbook saved where the doctor chooses.
    void esporta();

    const OverrideSummary &summary() const { return m_summary; }

protected:
    void done(int result) override;

private:
    QList<QStringList> exportCells() const;

    Database &m_archive;
    Prompter &m_prompter;
    const Clock &m_clock;
    QChar m_separator;
    Settings *m_settings = nullptr;
    OverrideSummary m_summary;

    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_figures = nullptr;
    FunctionTableModel *m_model = nullptr;
    BackgroundTask *m_task = nullptr;
};
