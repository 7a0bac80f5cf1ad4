#pragma once

#include <QObject>
#include <QString>

class CuePlayer;
class MainWindowUi;
class PatientWorkflow;
class Prompter;
class ReportWorkflow;
class QWidget;
class Session;

/// The main window's commands that open a patient's own windows: the patient record
/// (new and edit), deleting him, his readings and his adverse events.
class PatientCommands : public QObject {
    Q_OBJECT
public:
    PatientCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                    PatientWorkflow &patients, ReportWorkflow &report, QWidget *window);

    /// "inserimento diretto" (F7): a new patient, loaded once saved.
    void newPatient(bool importFromMillewin = false);
    /// "modifica record", or a double click on an inactive patient.
    void editPatient(const QString &id);
    /// "elimina record": the loaded patient and his readings.
    void deletePatient();
    /// "mostra rilievi" (F9): the loaded patient's readings.
    void showReadings();
    /// "segnalazione evento" and the event mark.
    void showEvents();

private:
    void refreshEventMark();

    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi &m_ui;
    PatientWorkflow &m_patients;
    ReportWorkflow &m_report;
    QWidget *m_window;
};
