/*
 * Builds the main window and its helper objects, connects every menu command and toolbar button to
 * them, and runs the start-up, Activation and closing steps. The constructor creates the report
 * workflow first because the patient, calculation and command objects all take it by reference.
 * After that, the window mostly forwards patient and calculation requests to those objects.
 * applyStartUp copies the session's start-up state into the controls, and activate runs again from
 * onFocusWindowChanged whenever the focus comes back from another program window. A 500 ms timer
 * keeps the remote indicator current until unload stops it, and m_unloaded ensures that unload
 * runs only once.
 */
#include "MainWindow.h"

#include "AdminCommands.h"
#include "AdverseEvent.h"
#include "ArchiveCopy.h"
#include "ArchiveDb.h"
#include "CalculationWorkflow.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DispatchCommands.h"
#include "EventiWindow.h"
#include "FrmHtml.h"
#include "MainWindowHints.h"
#include "MaintenanceCommands.h"
#include "RestoreArchiveCommand.h"
#include "MillewinCommands.h"
#include "NumericLineEdit.h"
#include "PatientCommands.h"
#include "PatientList.h"
#include "PatologiaWindow.h"
#include "Prompter.h"
#include "ProtocolCommands.h"
#include "RegisterCommands.h"
#include "ReportWorkflow.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// Settings section under which unload saves the window placement.
const QString kStart = QStringLiteral("start");

// The windows of the program itself; message boxes, the standard dialogs and the small
// window that waits for a command's long work are not, so closing one of them does not
// run the Activation again.
bool isProgramWindow(QWidget *w)
{
    // Only QDialog subclasses count. The listed standard dialogs are excluded by type, and the
    // waiting window is recognised by its object name alone.
    return qobject_cast<QDialog *>(w) && w->objectName() != QLatin1String("lavoro_in_corso") &&
           !qobject_cast<QMessageBox *>(w) && !qobject_cast<QInputDialog *>(w) &&
           !qobject_cast<QFileDialog *>(w) && !qobject_cast<QFontDialog *>(w) &&
           !qobject_cast<QColorDialog *>(w) && !qobject_cast<QProgressDialog *>(w) &&
           !qobject_cast<QErrorMessage *>(w);
}

} // namespace

// Order matters here: m_ui.setup runs before any workflow receives m_ui, and m_report exists
// before every object that takes *m_report. All helpers are parented to this window, so Qt deletes
// them with it. Helpers not kept in a member can still be reached through findChild, as
// applyStartUp does for MillewinCommands.
MainWindow::MainWindow(Session &session, Prompter &prompter, CuePlayer &cues, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_prompter(prompter), m_cues(cues)
{
    m_ui.setup(this);
    // The callback given to the report and patient workflows moves the focus to the next control,
    // as Tab would.
    m_report = new ReportWorkflow(
        session, prompter, cues, m_ui, [this] { focusNextPrevChild(true); }, this);
    m_patients = new PatientWorkflow(
        session, prompter, cues, m_ui, *m_report, [this] { focusNextPrevChild(true); }, this);
    m_calc = new CalculationWorkflow(session, prompter, cues, m_ui, *m_report, this);
    m_commands = new PatientCommands(session, prompter, cues, m_ui, *m_patients, *m_report, this);
    new AdminCommands(session, prompter, cues, m_ui, *m_report, this);
    new MillewinCommands(session, prompter, m_ui, *m_report, this);
    m_maintenance =
        new MaintenanceCommands(session, prompter, m_ui, this, [this] { m_patients->refreshList(); });
    // The first callback gates the restore: it returns false when offerUnsavedReport declines, and
    // otherwise clears the window and returns true. The second callback re-reads the patient list.
    new RestoreArchiveCommand(
        session, prompter, m_ui,
        [this] {
            if (!m_patients->offerUnsavedReport())
                return false;
            m_patients->azzera_modulo();
            return true;
        },
        [this] { m_patients->refreshList(); }, this);
    new ProtocolCommands(session, prompter, cues, m_ui, *m_report, this);
    new RegisterCommands(session, prompter, m_ui, *m_patients, this);
    // Patient-side requests pass through MainWindow, so requestCalculation can emit
    // calculationRequested and requestPatientWindow can divert to a listener.
    connect(m_patients, &PatientWorkflow::calculationRequested, this, &MainWindow::requestCalculation);
    connect(m_patients, &PatientWorkflow::patientWindowRequested, this, &MainWindow::requestPatientWindow);
    connectCommands();
    watchHints();

    // Default font chooser. It returns nullopt when the dialog is cancelled, which makes
    // chooseInputFont leave the font unchanged. setFontChooser replaces it.
    m_chooseFont = [this](const QFont &current) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this, QStringLiteral("font caselle di testo"));
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };

    // Esc is the window's own key, whatever control has the focus.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With Qt::WindowShortcut, Esc fires while any child of this window has the focus. chiusura
    // still asks before closing.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &MainWindow::chiusura);

    // Every change of the application's focus window is tracked, so that activate can run when the
    // focus returns from a program window.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
    // The indicator is polled so that the connected and not-connected marks follow the archive
    // without any user action; unload stops the timer.
    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setInterval(500);
    connect(m_indicatorTimer, &QTimer::timeout, this, &MainWindow::updateRemoteIndicator);
    m_indicatorTimer->start();

    resize(811, 642);
}

MainWindow::~MainWindow() = default;

void MainWindow::connectCommands()
{
    // Connects a menu action, found by its object name, to its triggered signal. The auto
    // parameter accepts both a member function and a lambda.
    auto on = [this](const char *name, auto slot) {
        connect(m_ui.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("uscita", &MainWindow::uscita);
    // A new calculation clears the window only when offerUnsavedReport returns true; on false, the
    // current report stays.
    on("nuovo_calcolo", [this] {
        if (m_patients->offerUnsavedReport())
            azzera_modulo();
    });
    on("suoni", &MainWindow::toggleSounds);
    // The toolbar button shares toggleSounds with the menu command, and toggleSounds re-syncs the
    // menu check itself.
    connect(m_ui.tool(2), &QToolButton::clicked, this, &MainWindow::toggleSounds);
    connect(m_ui.tool(10), &QToolButton::clicked, this, &MainWindow::uscita);
    on("font_caselle", &MainWindow::chooseInputFont);
    on("impostazioni_regionali", &MainWindow::regionalSettings);
    on("diagnostico", &MainWindow::toggleDiagnostic);
    on("nopass", &MainWindow::togglePasswordSkip);
    on("esegui_amministratore", &MainWindow::desktopSettingNotice);
    on("informazioni_sistema", &MainWindow::desktopSettingNotice);
    on("proprieta_internet", &MainWindow::desktopSettingNotice);
    on("ripristina_dimensioni", &MainWindow::restoreSize);
    // The Millewin checks listen to toggled rather than triggered, so even a programmatic
    // setChecked would write the setting. For that reason applyStartUp blocks their signals while
    // restoring them.
    const struct {
        const char *name, *key;
    } mw[] = {{"mw_accertamenti", "Accertamenti"}, {"mw_diario", "Diario"}, {"mw_sintetico", "Sintetico"}};
    for (const auto &m : mw) {
        const QString key = QString::fromLatin1(m.key);
        connect(m_ui.action(QString::fromLatin1(m.name)), &QAction::toggled, this,
                [this, key](bool checked) { toggleMillewinSwitch(key, checked); });
    }

    // If the "all" mode button is already checked, the list is re-read directly. setChecked(true)
    // on an already-checked button emits nothing, so otherwise only the mode changes and the
    // button's own connections take over.
    on("lista_tutti", [this] {
        if (m_ui.listMode[1]->isChecked())
            m_patients->listAllPatients();
        else
            m_ui.listMode[1]->setChecked(true);
    });
    // Logs the request, then opens the record of the current patient id through
    // requestPatientWindow, so a test listener can intercept it.
    on("modifica_record", [this] {
        m_session.log().write(QStringLiteral("> [start:mod_rec_click]richiesta modifica record attivo"));
        requestPatientWindow(m_session.patient.currentId);
    });
    // The calculation: F5 and the toolbar; F4 and its button for the weekly dose entry.
    on("genera_prospetto", &MainWindow::requestCalculation);
    connect(m_ui.tool(4), &QToolButton::clicked, this, &MainWindow::requestCalculation);
    on("calcola_dose", [this] { m_calc->enterWeeklyDose(); });
    connect(m_ui.tool(3), &QToolButton::clicked, this, [this] { m_calc->enterWeeklyDose(); });
    for (const char *name : {"genera_prospetto", "calcola_dose"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(true);
    for (int i : {3, 4})
        m_ui.tool(i)->setEnabled(true);

    // The report: print and store (F6 and the toolbar), the print settings, the list.
    on("stampa_prospetto", [this] { m_report->stampa_referto(); });
    connect(m_ui.tool(5), &QToolButton::clicked, this, [this] { m_report->stampa_referto(); });
    on("margini", [this] { m_report->openMargins(); });
    on("logo", [this] { m_report->openLogo(); });
    on("stampa_elenco", [this] { m_report->stampa_elenco(); });
    for (const char *name : {"stampa_prospetto", "margini", "logo", "stampa_elenco"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(true);
    m_ui.tool(5)->setEnabled(true);

    // Both event actions and toolbar button 12 open the same events window.
    for (const char *name : {"segnalazione_evento", "v_segnalazione_evento"})
        on(name, &MainWindow::openEvents);
    connect(m_ui.tool(12), &QToolButton::clicked, this, &MainWindow::openEvents);
    on("patologie", &MainWindow::openIndications);
    m_ui.action(QStringLiteral("patologie"))->setEnabled(true);
    on("layout_grafico", &MainWindow::openLayoutEditor);
    m_ui.action(QStringLiteral("layout_grafico"))->setEnabled(true);
    // The patient's own windows: record, deletion, readings.
    on("inserimento_diretto", [this] { m_commands->newPatient(); });
    connect(m_ui.tool(6), &QToolButton::clicked, this, [this] { m_commands->newPatient(); });
    m_ui.action(QStringLiteral("inserimento_diretto"))->setEnabled(true);
    m_ui.tool(6)->setEnabled(true);
    on("elimina_record", [this] { m_commands->deletePatient(); });
    on("mostra_rilievi", [this] { m_commands->showReadings(); });
    connect(m_ui.tool(8), &QToolButton::clicked, this, [this] { m_commands->showReadings(); });
    // What goes to the desktop's programs: e-mail, telephone, documents, home page.
    m_dispatch = new DispatchCommands(m_session, m_prompter, m_ui, *m_report, this);

    // Shows the session's description of the active database in an information box.
    on("indica_database", [this] {
        m_prompter.inform(m_session.location.activeDatabaseText(), QStringLiteral("Database attivo"),
                          PromptIcon::Information);
    });
    // The remote-copy commands do nothing when no archive is open.
    on("aggiorna_da_remoto", [this] {
        if (m_session.archive())
            ArchiveCopy::aggiornaDaArchivioRemoto(m_prompter, *m_session.archive(), m_session.location,
                                                  m_session.doctorCode);
    });
    on("trasferisci_su_remoto", [this] {
        if (m_session.archive())
            ArchiveCopy::trasferisciSuArchivioRemoto(m_prompter, *m_session.archive(), m_session.location);
    });
    // The query result is discarded; only the round trip matters, so the next indicator update can
    // reflect a failed statement.
    on("test_server", [this] {
        // A round trip to the archive; nothing is shown.
        if (m_session.archive())
            QSqlQuery(m_session.archive()->db()).exec(QStringLiteral("SELECT COUNT(*) FROM rilievi"));
    });
}

void MainWindow::watchHints()
{
    // Object names of the controls that show a hint on hover or focus. findChild returns null for
    // a name it cannot find, and that name is skipped.
    const QStringList names = {
        QStringLiteral("Text4"),      QStringLiteral("Command1"),   QStringLiteral("g1"),
        QStringLiteral("Text1_0"),    QStringLiteral("Text1_1"),    QStringLiteral("Text1_2"),
        QStringLiteral("Text1_3"),    QStringLiteral("Text2"),      QStringLiteral("Text5"),
        QStringLiteral("Command2_0"), QStringLiteral("Command2_1"), QStringLiteral("Option1_0"),
        QStringLiteral("Option1_1"),  QStringLiteral("Option2_0"),  QStringLiteral("Option2_1"),
        QStringLiteral("Check1"),     QStringLiteral("Check2"),     QStringLiteral("Picture2_0"),
        QStringLiteral("Picture2_1"), QStringLiteral("Picture2_2"), QStringLiteral("Picture2_3"),
        QStringLiteral("Frame1"),     QStringLiteral("Frame2"),     QStringLiteral("Frame5"),
        QStringLiteral("Label1_5"),   QStringLiteral("Label1_6"),   QStringLiteral("Label5"),
        QStringLiteral("Label3_0"),   QStringLiteral("Label3_1")};
    for (const QString &name : names)
        if (QWidget *w = findChild<QWidget *>(name))
            w->installEventFilter(this);
    // Toolbar buttons 0 to 10, eleven in all, also feed the hint line.
    for (int i = 0; i <= 10; ++i)
        m_ui.tool(i)->installEventFilter(this);
    // The two decimal indicators are filtered for hints and also for the double-click that opens
    // regionalSettings.
    m_ui.pointIndicator->installEventFilter(this);
    m_ui.commaIndicator->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// Start-up and Activation

void MainWindow::applyStartUp()
{
    // setChecked emits toggled, not triggered, so the diagnostic, password and sound checks set
    // here do not call their toggle functions. The Millewin checks listen to toggled, so they need
    // the QSignalBlocker below.
    Session &s = m_session;
    m_ui.action(QStringLiteral("diagnostico"))->setChecked(s.diagnosticMode);
    m_ui.action(QStringLiteral("nopass"))->setChecked(s.passwordSkip);
    // Set the Millewin checks without writing them back.
    const struct {
        const char *name;
        bool on;
    } mw[] = {{"mw_accertamenti", s.millewinExams},
              {"mw_diario", s.millewinDiary},
              {"mw_sintetico", s.millewinSummary}};
    for (const auto &m : mw) {
        QAction *a = m_ui.action(QString::fromLatin1(m.name));
        const QSignalBlocker block(a);
        a->setChecked(m.on);
    }
    m_ui.action(QStringLiteral("suoni"))->setChecked(s.config.sounds);
    if (auto *millewin = findChild<MillewinCommands *>())
        millewin->applyStartUp();

    // Exactly one of the two decimal indicators is visible. Every numeric box, the target
    // included, takes the session's separator.
    m_ui.commaIndicator->setVisible(!s.decimalPointMode);
    m_ui.pointIndicator->setVisible(s.decimalPointMode);
    for (NumericLineEdit *box : m_ui.inputs)
        box->setDecimalSeparator(s.decimalSeparator());
    m_ui.target->setDecimalSeparator(s.decimalSeparator());

    // Status panels: 0 shows the archive path, 1 the service option with its tip, and 2 the
    // doctor's name.
    m_ui.panels[0]->setText(s.location.archivePath);
    m_ui.panels[1]->setText(ArchiveLocation::serviceOptionText(s.location.serviceOption));
    m_ui.panels[1]->setToolTip(ArchiveLocation::serviceOptionTip(s.location.serviceOption));
    m_ui.panels[2]->setText(s.doctorName);
    m_ui.contact[2]->setToolTip(ArchiveLocation::connectedTip(s.location.archivePath));
    updateRemoteIndicator();

    // The input font is applied only when a font name is stored; an empty name keeps the default
    // font of the controls.
    if (!s.config.inputFontName.isEmpty()) {
        QFont f(s.config.inputFontName, s.config.inputFontSize);
        f.setBold(s.config.inputFontBold);
        f.setItalic(s.config.inputFontItalic);
        applyInputFont(f);
    }
    // The patient commands wait for a patient.
    m_patients->setPatientCommands(false);
    // E-mail and telephone start disabled together with the patient commands.
    for (const char *name : {"telefona", "email_referto"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(false);

    QString caption = QStringLiteral("Velk");
    if (!s.doctorName.isEmpty())
        caption += QStringLiteral(" - ") + s.doctorName;
    // Without a doctor name the caption is "Velk" followed by the start date as dd/MM/yyyy. With a
    // name, " - " and the name come before the date.
    setWindowTitle(caption + QLatin1Char(' ') + s.startDate.toString(QStringLiteral("dd/MM/yyyy")));
    m_ui.target->setText(s.defaultTargetText());
    // The calculation state is reset for today, using the engine's reentry and extra-days options.
    s.calc.reset(s.clock().today(), s.config.engine.minimiseReentry, s.config.engine.extraDays);
}

void MainWindow::activate()
{
    Session &s = m_session;
    // 1: the page view in front, once: later activations follow every dialog, and must
    // not hide the report the doctor is working on.
    if (s.firstActivation)
        m_report->firstActivation();
    // 2: copying into the local archive only makes sense from the recorded remote one.
    m_ui.action(QStringLiteral("aggiorna_da_remoto"))->setEnabled(s.location.usingRecordedRemote());
    // 3: the drug in force; a loaded patient's drug is changed only in the patient window.
    const bool acenocoumarol = s.patient.drug == DrugKind::Acenocoumarol;
    // Index 1 is acenocoumarol and 0 the other drug. With acenocoumarol, noQuarters is disabled.
    // With no patient loaded, noQuarters is enabled and noHistory disabled. A loaded patient on
    // the other drug leaves both unchanged.
    m_ui.drug[acenocoumarol ? 1 : 0]->setChecked(true);
    if (acenocoumarol) {
        m_ui.noQuarters->setEnabled(false);
    } else if (!s.pazienteCaricato) {
        m_ui.noQuarters->setEnabled(true);
        m_ui.noHistory->setEnabled(false);
    }
    // 4: the active patients, whatever list was shown before; those the search box
    // asks for while it holds letters, so that the list never disagrees with it.
    {
        // The blocker keeps the mode button's own handlers from running on this setChecked;
        // refreshList re-reads the list instead.
        const QSignalBlocker block(m_ui.listMode[0]);
        m_ui.listMode[0]->setChecked(true);
    }
    m_patients->refreshList();
    // 5: the printer remembered for the practice. 6: the extra days after the control
    // and the report font.
    m_report->readPrinterSetting();
    // The extra days are re-read only while the service database is open. The value goes both to
    // the config and to the running calculation.
    if (s.service()) {
        s.config.engine.extraDays = AppConfig::readExtraDays(*s.service());
        s.calc.extra_days = s.config.engine.extraDays;
    }
    m_report->applyReportFont();
    // 7: a Millewin patient code from the command line, used once.
    const QString code = s.commandLine.trimmed();
    // The code counts only if it is exactly 22 characters after trimming, an archive is open and
    // offerUnsavedReport agrees. If loading then fails, activate stops early. On every path the
    // command line is cleared, so the code is used once.
    if (code.size() == 22 && s.archive() && m_patients->offerUnsavedReport() &&
        !m_patients->loadMillewinPatient(code)) {
        s.commandLine.clear();
        return;
    }
    // 8
    s.commandLine.clear();
    // 9
    if (s.firstActivation) {
        m_ui.search->setFocus();
        s.firstActivation = false;
    }
}

// Example: a patient dialog takes the focus, so the flag becomes true; the dialog closes and the
// focus returns here, so activate runs. A null window means another application, and it leaves the
// flag as it was.
void MainWindow::onFocusWindowChanged(QWindow *window)
{
    if (!window)
        return; // another application: coming back from it is no Activation
    if (window == windowHandle()) {
        // The flag is cleared before activate runs, and after unload activate never runs.
        const bool back = m_focusInProgramWindow;
        m_focusInProgramWindow = false;
        if (back && !m_unloaded)
            activate();
        return;
    }
    // Decided now: the window may be gone by the time the focus is back here.
    m_focusInProgramWindow = false;
    // The flag is decided when the other window gains the focus, by matching its QWindow to a
    // top-level widget. A window with no match leaves the flag false.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            m_focusInProgramWindow = isProgramWindow(w);
}

void MainWindow::updateRemoteIndicator()
{
    // A server lost under the last statement turns the mark at once (no round trip).
    if (m_session.archive())
        m_session.archive()->database().checkConnection();
    // Connected shows mark 2 and NotConnected shows mark 3. Any other state hides both marks.
    const auto state = m_session.location.indicator();
    m_ui.contact[2]->setVisible(state == ArchiveLocationState::Indicator::Connected);
    m_ui.contact[3]->setVisible(state == ArchiveLocationState::Indicator::NotConnected);
}

// ---------------------------------------------------------------------------------------
// The patient in hand

void MainWindow::lista_clienti(const QList<PatientListRow> &rows)
{
    // This method and the next three forward to the patient workflow unchanged.
    m_patients->lista_clienti(rows);
}

bool MainWindow::loadPatient(const QString &id)
{
    return m_patients->loadPatient(id);
}

void MainWindow::carica_cliente(const LoadedPatient &patient)
{
    m_patients->carica_cliente(patient);
}

void MainWindow::azzera_modulo()
{
    m_patients->azzera_modulo();
}

// ---------------------------------------------------------------------------------------
// Hooks for the parts of the program that come later

void MainWindow::requestCalculation()
{
    // The signal is emitted before the calculation runs, so listeners see the state before it.
    Q_EMIT calculationRequested();
    m_calc->calculate();
}

void MainWindow::openEvents()
{
    m_commands->showEvents();
}

void MainWindow::openIndications()
{
    Session &s = m_session;
    PatologiaWindow window(s.service()->db(), m_prompter, m_cues, s.decimalSeparator(), this);
    window.setSettings(&s.settings());
    window.exec();
}

void MainWindow::openLayoutEditor()
{
    Session &s = m_session;
    // The layout editor gets the session's HTML layout, the service database and the text of the
    // engine's first message.
    FrmHtml window(s.htmlLayout, s.service()->db(), m_prompter, s.config.engine.messages[0].text, this);
    window.setSettings(&s.settings());
    window.exec();
}

void MainWindow::requestPatientWindow(const QString &id)
{
    // Someone listening (tests) takes the request; otherwise the patient window opens.
    if (isSignalConnected(QMetaMethod::fromSignal(&MainWindow::patientWindowRequested)))
        Q_EMIT patientWindowRequested(id);
    else
        m_commands->editPatient(id);
}

void MainWindow::notAvailable()
{
    m_prompter.inform(QStringLiteral("Funzione non ancora disponibile in questa versione di Velk."),
                      QStringLiteral("Velk"), PromptIcon::Information);
}

// ---------------------------------------------------------------------------------------
// Events: keys, hints, focus colours, the pop-up menu

QString MainWindow::hintFor(QObject *control, bool focus) const
{
    // Collects a snapshot of the window's state for MainWindowHints; text is filled only for
    // QLineEdit controls. When the hint tables have nothing for this control, the current hint is
    // returned, so setHint leaves the line unchanged.
    HintContext c;
    c.patientLoaded = m_session.pazienteCaricato;
    c.fullName = m_session.patient.fullName;
    c.listCount = m_patients->listCount();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        c.text = box->text();
    c.lastReportDate = m_ui.lastReportDate->text();
    c.acenocoumarol = m_ui.drug[1]->isChecked();
    c.coveragePercent = m_ui.coveragePercent->text();
    c.coverageDays[0] = m_ui.coverageDays[0]->text();
    c.coverageDays[1] = m_ui.coverageDays[1]->text();
    const std::optional<QString> text = focus ? MainWindowHints::focus(control->objectName(), c)
                                              : MainWindowHints::pointing(control->objectName(), c);
    return text.value_or(m_ui.hint->text());
}

void MainWindow::setHint(const QString &text)
{
    m_ui.hint->setText(text);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Hovering over the list's viewport gives no hint; focus on any watched control does.
    if (type == QEvent::Enter && watched != m_ui.list->viewport())
        setHint(hintFor(watched, false));
    else if (type == QEvent::FocusIn)
        setHint(hintFor(watched, true));
    if ((watched == m_ui.commaIndicator || watched == m_ui.pointIndicator) &&
        type == QEvent::MouseButtonDblClick)
        regionalSettings();
    // The filter never consumes the event itself: the base class decides, so controls still
    // receive their focus and clicks.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Closing

void MainWindow::chiusura()
{
    // Only Yes closes the window; closeEvent may still keep it open.
    if (m_prompter.ask({QStringLiteral("chiudere?"), QStringLiteral("fine lavoro"), PromptButtons::YesNo,
                        PromptIcon::None}) == PromptAnswer::Yes)
        close();
}

void MainWindow::uscita()
{
    // Cue 2 plays before the close request, even if closeEvent then refuses.
    m_cues.play(2);
    close();
}

// Example: a pending report and Cancel in richiedi_salvataggio ignore the event and keep the
// window open. Once unloaded, the prompt is skipped.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // A report neither printed nor stored is offered for storing; Cancel keeps the
    // window open with the report on screen.
    if (!m_unloaded && !m_report->richiedi_salvataggio()) {
        event->ignore();
        return;
    }
    unload();
    event->accept();
}

// The sound switch is stored and the automatic backup made while the archive is still open. The
// archive closes only after both.
void MainWindow::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_indicatorTimer->stop();
    Session &s = m_session;
    // Each step on its own: a failure here never keeps the program open.
    if (s.service())
        s.service()->setSwitch(3, s.config.sounds);
    m_maintenance->automaticBackup();
    s.closeArchive();
    s.log().write(QStringLiteral(">[start:frm_unload]programma terminato"));
    // normalGeometry is preferred so that a maximized window stores its restored size; geometry is
    // the fallback when it is invalid.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    // Without a screen, the placement is saved against a 1024×768 size.
    const QSize screen = this->screen() ? this->screen()->size() : QSize(1024, 768);
    const int t = WindowPlacement::twipsPerPixel;
    // State codes: 2 for maximized, 1 for minimized, 0 for normal. All lengths are stored in
    // twips, for example a width of 800 pixels as 800 × twipsPerPixel.
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    WindowPlacement{g.x() * t, g.y() * t, g.width() * t, g.height() * t, state}.save(
        s.settings(), kStart, screen.width() * t, screen.height() * t);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The hint appears whenever the window is at least as wide as its screen, for example after
    // maximizing.
    if (screen() && width() >= screen()->size().width())
        setHint(QStringLiteral("Per ripristinare le dimensioni: SHIT + F12"));
}
