#pragma once

#include <QObject>

class MainWindowUi;
class PatientWorkflow;
class Prompter;
class QWidget;
class Session;

/// The main window's registers and practice figures: the therapy statistics, the
/// surveillance-centre report, the register of issued reports, the patients to recall
/// and the changes to the proposed dose.
class RegisterCommands : public QObject {
    Q_OBJECT
public:
    RegisterCommands(Session &session, Prompter &prompter, MainWindowUi &ui, PatientWorkflow &patients,
                     QWidget *window);

    /// "statistiche" and the report toolbar's "modulo statistiche".
    void statistiche();
    /// "Report FCSA " and "Generazione Report Xml".
    void reportFcsa();
    /// "rapporto giornaliero".
    void rapportoGiornaliero();
    /// "pazienti da richiamare": a double click loads the patient.
    void pazientiDaRichiamare();
    /// "modifiche alla dose proposta".
    void modificheDose();

private:
    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    PatientWorkflow &m_patients;
    QWidget *m_window;
    int m_patientNumber = 101; ///< `idpaz` of the next patient exported: kept for the run
};
