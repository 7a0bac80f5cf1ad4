#pragma once

#include "MainWindowUi.h"

#include <QObject>
#include <functional>

class CuePlayer;
class Prompter;
class ReportWorkflow;
class Session;
struct LoadedPatient;
struct PatientListRow;

/// The patient side of the main window: the list and its search, loading a patient
/// (`carica_cliente`), the reset for a new calculation (`azzera_modulo`) and the keys
/// of the input boxes.
class PatientWorkflow : public QObject {
    Q_OBJECT
public:
    /// `focusNext` moves the focus to the next control of the window.
    PatientWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                    ReportWorkflow &report, std::function<void()> focusNext, QObject *parent = nullptr);

    void lista_clienti(const QList<PatientListRow> &rows);
    void listActivePatients();
    void listAllPatients();
    /// The list again: the search box's patients while it holds letters, else the
    /// active ones.
    void refreshList();
    /// Loads the patient with this id; false when no row has it or it cannot be read.
    bool loadPatient(const QString &id);
    /// Loads the patient linked to this Millewin code; false (and the doctor told why)
    /// when none is, or the archive cannot be read.
    bool loadMillewinPatient(const QString &code);
    /// False when the patient's readings or events could not be read: the window is left
    /// empty and the doctor told why.
    bool carica_cliente(const LoadedPatient &patient);
    void azzera_modulo();
    /// Enables the commands that act on the loaded patient.
    void setPatientCommands(bool on);
    /// Patients in the list.
    int listCount() const;
    /// Offers a report that was neither printed nor stored for storing; false when the
    /// doctor cancels what he was doing.
    bool offerUnsavedReport();
    /// After the patient's readings changed in another window: the patient is loaded
    /// again after the unprinted-report question; when the doctor keeps his report on
    /// screen, only the latest reading and the coverage are read again.
    void reloadAfterReadingsChanged();

Q_SIGNALS:
    void calculationRequested();
    void patientWindowRequested(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchChanged(const QString &text);
    /// The adverse-event mark of the patient; false when the events cannot be read.
    bool showEventMark(const QString &id, QString *error);
    /// The latest reading, "ultimo prospetto" and the coverage; false when the readings
    /// cannot be read.
    bool showLatestReading(const LoadedPatient &patient, QString *error);
    /// Fills the list; a read error is told, never shown as an empty archive.
    void showList(const QList<PatientListRow> &rows, const QString &error);
    /// Empties the window and tells why the patient could not be loaded.
    void refuseLoading(const QString &name, const QString &error);
    void loadFirstRow(bool needsText);
    void loadRow(int row, bool editInactive);
    void showPatientMenu(const QPoint &globalPos);
    void inputReturn(int box);
    void moveFocusOn();
    void setFreeDrug(bool acenocoumarol);
    void stepTarget(bool up);
    void checkTarget();
    /// The doctor changed the target: the report goes (after the unprinted-report
    /// question) and the range follows the new target. False when he cancelled.
    bool targetChanged();

    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi &m_ui;
    ReportWorkflow &m_report;
    std::function<void()> m_focusNext;
    QString m_acceptedTarget; ///< the target as it stood when last accepted
    bool m_listFailing = false; ///< the last list read failed and the doctor was told
    /// The archive's change stamp when the list shown was made as the active patients;
    /// empty when it shows anything else.
    QString m_activeListStamp;
};
