#pragma once

#include "MainWindowUi.h"
#include "PatientWorkflow.h"

#include <QFont>
#include <QMainWindow>
#include <functional>
#include <optional>

class CalculationWorkflow;
class CuePlayer;
class DispatchCommands;
class MaintenanceCommands;
class PatientCommands;
class Prompter;
class QTimer;
class ReportWorkflow;
class QWindow;
class Session;
struct LoadedPatient;
struct PatientListRow;

/// The main window `start`: the patient list and search, loading a patient, the input
/// boxes, the reset for a new calculation, the hint line, the archive commands and the
/// program switches. It lives for the whole run.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session &session, Prompter &prompter, CuePlayer &cues, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// Applies what start-up established (checks, caption, target, status bar, fonts).
    void applyStartUp();
    /// The Activation steps: run at the end of start-up and whenever the window gets the
    /// focus back from another window of the program.
    void activate();

    /// Asks "chiudere?" and closes on Yes.
    void chiusura();
    /// Closes at once, without asking ("uscita").
    void uscita();

    /// Fills the patient list `g1`.
    void lista_clienti(const QList<PatientListRow> &rows);
    /// Loads the patient with this id (`carica_cliente`); false when no row has it.
    bool loadPatient(const QString &id);
    /// Shows a patient read from the archive in the window.
    void carica_cliente(const LoadedPatient &patient);
    /// Resets the window for a new calculation.
    void azzera_modulo();

    /// A menu command by its object name (tests).
    QAction *action(const QString &name) const { return m_ui.action(name); }
    /// The font dialog of "font caselle di testo" (tests replace it).
    void setFontChooser(std::function<std::optional<QFont>(const QFont &)> chooser)
    {
        m_chooseFont = std::move(chooser);
    }
    /// The calculation of the window (tests answer its windows).
    CalculationWorkflow &calculation() { return *m_calc; }
    /// The report area: printing, storing, the print settings (tests).
    ReportWorkflow &report() { return *m_report; }
    /// The patient side: list, loading, reset (tests).
    PatientWorkflow &patients() { return *m_patients; }
    /// Shows the remote indicator as the archive location says (also every 500 ms).
    void updateRemoteIndicator();

Q_SIGNALS:
    /// The patient window should open on this patient for editing.
    void patientWindowRequested(const QString &id);
    /// A calculation is about to run (Enter in the last INR or in the name, F5).
    void calculationRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCommands();
    void watchHints();
    void onFocusWindowChanged(QWindow *window);
    void applyInputFont(const QFont &font);
    void chooseInputFont();

    // What later parts of the program do at these points.
    void requestCalculation();
    void requestPatientWindow(const QString &id);
    void notAvailable();
    void openEvents();
    void openIndications();
    void openLayoutEditor();

    QString hintFor(QObject *control, bool focus) const;
    void setHint(const QString &text);

    void toggleSounds();
    void toggleDiagnostic();
    void togglePasswordSkip();
    void toggleMillewinSwitch(const QString &key, bool on);
    void regionalSettings();
    void desktopSettingNotice();
    void restoreSize();
    void unload();

    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi m_ui;
    ReportWorkflow *m_report = nullptr;
    PatientWorkflow *m_patients = nullptr;
    CalculationWorkflow *m_calc = nullptr;
    PatientCommands *m_commands = nullptr;
    MaintenanceCommands *m_maintenance = nullptr;
    DispatchCommands *m_dispatch = nullptr;
    QTimer *m_indicatorTimer = nullptr;
    bool m_focusInProgramWindow = false; ///< another window of the program had the focus last
    std::function<std::optional<QFont>(const QFont &)> m_chooseFont;
    bool m_unloaded = false;
};
