#include "MainWindow.h"

#include "ArchiveCopy.h"
#include "ArchiveDb.h"
#include "CuePlayer.h"
#include "DoseRounding.h"
#include "MainWindowHints.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PatientList.h"
#include "PatientListModel.h"
#include "PatientLoader.h"
#include "Prompter.h"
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
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

const QString kStart = QStringLiteral("start");

// The windows of the program itself; message boxes and the standard dialogs are not,
// so closing one of them does not run the Activation again.
bool isProgramWindow(QWidget *w)
{
    return qobject_cast<QDialog *>(w) && !qobject_cast<QMessageBox *>(w) && !qobject_cast<QInputDialog *>(w)
        && !qobject_cast<QFileDialog *>(w) && !qobject_cast<QFontDialog *>(w) && !qobject_cast<QColorDialog *>(w)
        && !qobject_cast<QProgressDialog *>(w) && !qobject_cast<QErrorMessage *>(w);
}

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

MainWindow::MainWindow(Session &session, Prompter &prompter, CuePlayer &cues, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_prompter(prompter), m_cues(cues)
{
    m_ui.setup(this);
    connectCommands();
    connectInputs();
    watchHints();

    m_chooseFont = [this](const QFont &current) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this, QStringLiteral("font caselle di testo"));
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };

    // Esc is the window's own key, whatever control has the focus.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &MainWindow::chiusura);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setInterval(500);
    connect(m_indicatorTimer, &QTimer::timeout, this, &MainWindow::updateRemoteIndicator);
    m_indicatorTimer->start();

    resize(811, 642);
}

MainWindow::~MainWindow() = default;

void MainWindow::connectCommands()
{
    auto on = [this](const char *name, auto slot) {
        connect(m_ui.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("uscita", &MainWindow::uscita);
    on("nuovo_calcolo", [this] {
        if (offerUnsavedReport())
            azzera_modulo();
    });
    connect(m_ui.tool(7), &QToolButton::clicked, this, &MainWindow::azzera_modulo);
    on("suoni", &MainWindow::toggleSounds);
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
    const struct {
        const char *name, *key;
    } mw[] = {{"mw_accertamenti", "Accertamenti"}, {"mw_diario", "Diario"}, {"mw_sintetico", "Sintetico"}};
    for (const auto &m : mw) {
        const QString key = QString::fromLatin1(m.key);
        connect(m_ui.action(QString::fromLatin1(m.name)), &QAction::toggled, this,
                [this, key](bool checked) { toggleMillewinSwitch(key, checked); });
    }

    on("lista_tutti", [this] {
        if (m_ui.listMode[1]->isChecked())
            listAllPatients();
        else
            m_ui.listMode[1]->setChecked(true);
    });
    on("modifica_record", [this] {
        m_session.log().write(QStringLiteral("> [start:mod_rec_click]richiesta modifica record attivo"));
        requestPatientWindow(m_session.patient.currentId);
    });
    for (const char *name : {"mostra_rilievi", "segnalazione_evento", "v_segnalazione_evento", "elimina_record",
                             "telefona", "email_referto"})
        on(name, &MainWindow::notAvailable);
    connect(m_ui.tool(8), &QToolButton::clicked, this, &MainWindow::notAvailable);

    on("indica_database", [this] {
        m_prompter.inform(m_session.location.activeDatabaseText(), QStringLiteral("Database attivo"),
                          PromptIcon::Information);
    });
    on("aggiorna_da_remoto", [this] {
        if (m_session.archive())
            ArchiveCopy::aggiornaDaArchivioRemoto(m_prompter, *m_session.archive(), m_session.location,
                                                  m_session.doctorCode);
    });
    on("trasferisci_su_remoto", [this] {
        if (m_session.archive())
            ArchiveCopy::trasferisciSuArchivioRemoto(m_prompter, *m_session.archive(), m_session.location);
    });
    on("test_server", [this] {
        // A round trip to the archive; nothing is shown.
        if (m_session.archive())
            QSqlQuery(m_session.archive()->db()).exec(QStringLiteral("SELECT COUNT(*) FROM rilievi"));
    });
}

void MainWindow::connectInputs()
{
    connect(m_ui.search, &QLineEdit::textChanged, this, &MainWindow::searchChanged);
    connect(m_ui.loadFirst, &QPushButton::clicked, this, [this] { loadFirstRow(false); });
    connect(m_ui.listMode[0], &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            listActivePatients();
    });
    connect(m_ui.listMode[1], &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            listAllPatients();
    });
    connect(m_ui.list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && offerUnsavedReport())
            loadRow(index.row(), true);
    });
    connect(m_ui.drug[0], &QRadioButton::clicked, this, [this] { setFreeDrug(false); });
    connect(m_ui.drug[1], &QRadioButton::clicked, this, [this] { setFreeDrug(true); });
    connect(m_ui.targetArrow[0], &QPushButton::clicked, this, [this] { stepTarget(false); });
    connect(m_ui.targetArrow[1], &QPushButton::clicked, this, [this] { stepTarget(true); });

    for (NumericLineEdit *box : m_ui.inputs)
        box->setCues(&m_cues);
    m_ui.target->setCues(&m_cues);
    for (QObject *o : {static_cast<QObject *>(m_ui.search), static_cast<QObject *>(m_ui.name),
                       static_cast<QObject *>(m_ui.target), static_cast<QObject *>(m_ui.list),
                       static_cast<QObject *>(m_ui.list->viewport()), static_cast<QObject *>(m_ui.listMode[0]),
                       static_cast<QObject *>(m_ui.listMode[1]), static_cast<QObject *>(m_ui.pointIndicator),
                       static_cast<QObject *>(m_ui.commaIndicator)})
        o->installEventFilter(this);
    for (NumericLineEdit *box : m_ui.inputs)
        box->installEventFilter(this);
}

void MainWindow::watchHints()
{
    const QStringList names = {
        QStringLiteral("Text4"),      QStringLiteral("Command1"),  QStringLiteral("g1"),        QStringLiteral("Text1_0"),
        QStringLiteral("Text1_1"),    QStringLiteral("Text1_2"),   QStringLiteral("Text1_3"),   QStringLiteral("Text2"),
        QStringLiteral("Text5"),      QStringLiteral("Command2_0"), QStringLiteral("Command2_1"), QStringLiteral("Option1_0"),
        QStringLiteral("Option1_1"),  QStringLiteral("Option2_0"), QStringLiteral("Option2_1"), QStringLiteral("Check1"),
        QStringLiteral("Check2"),     QStringLiteral("Picture2_0"), QStringLiteral("Picture2_1"), QStringLiteral("Picture2_2"),
        QStringLiteral("Picture2_3"), QStringLiteral("Frame1"),    QStringLiteral("Frame2"),    QStringLiteral("Frame5")};
    for (const QString &name : names)
        if (QWidget *w = findChild<QWidget *>(name))
            w->installEventFilter(this);
    for (int i = 0; i <= 10; ++i)
        m_ui.tool(i)->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// Start-up and Activation

void MainWindow::applyStartUp()
{
    Session &s = m_session;
    m_ui.action(QStringLiteral("diagnostico"))->setChecked(s.diagnosticMode);
    m_ui.action(QStringLiteral("nopass"))->setChecked(s.passwordSkip);
    // Set the Millewin checks without writing them back.
    const struct {
        const char *name;
        bool on;
    } mw[] = {{"mw_accertamenti", s.millewinExams}, {"mw_diario", s.millewinDiary}, {"mw_sintetico", s.millewinSummary}};
    for (const auto &m : mw) {
        QAction *a = m_ui.action(QString::fromLatin1(m.name));
        const QSignalBlocker block(a);
        a->setChecked(m.on);
    }
    m_ui.action(QStringLiteral("suoni"))->setChecked(s.config.sounds);

    m_ui.commaIndicator->setVisible(!s.decimalPointMode);
    m_ui.pointIndicator->setVisible(s.decimalPointMode);
    for (NumericLineEdit *box : m_ui.inputs)
        box->setDecimalSeparator(s.decimalSeparator());
    m_ui.target->setDecimalSeparator(s.decimalSeparator());

    m_ui.panels[0]->setText(s.location.archivePath);
    m_ui.panels[1]->setText(ArchiveLocation::serviceOptionText(s.location.serviceOption));
    m_ui.panels[1]->setToolTip(ArchiveLocation::serviceOptionTip(s.location.serviceOption));
    m_ui.panels[2]->setText(s.doctorName);
    m_ui.contact[2]->setToolTip(ArchiveLocation::connectedTip(s.location.archivePath));
    updateRemoteIndicator();

    if (!s.config.inputFontName.isEmpty()) {
        QFont f(s.config.inputFontName, s.config.inputFontSize);
        f.setBold(s.config.inputFontBold);
        f.setItalic(s.config.inputFontItalic);
        applyInputFont(f);
    }
    // The patient commands wait for a patient.
    setPatientCommands(false);
    for (const char *name : {"telefona", "email_referto"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(false);

    QString caption = QStringLiteral("Velk");
    if (!s.doctorName.isEmpty())
        caption += QStringLiteral(" - ") + s.doctorName;
    setWindowTitle(caption + QLatin1Char(' ') + s.startDate.toString(QStringLiteral("dd/MM/yyyy")));
    m_ui.target->setText(s.defaultTargetText());
    s.calc.reset(s.clock().today(), s.config.minimiseReentry, s.config.extraDays);
}

void MainWindow::activate()
{
    Session &s = m_session;
    // 2: copying into the local archive only makes sense from the recorded remote one.
    m_ui.action(QStringLiteral("aggiorna_da_remoto"))->setEnabled(s.location.usingRecordedRemote());
    // 3: the drug in force; a loaded patient's drug is changed only in the patient window.
    const bool acenocoumarol = s.patient.drug == DrugKind::Acenocoumarol;
    m_ui.drug[acenocoumarol ? 1 : 0]->setChecked(true);
    if (acenocoumarol) {
        m_ui.noQuarters->setEnabled(false);
    } else if (!s.pazienteCaricato) {
        m_ui.noQuarters->setEnabled(true);
        m_ui.noHistory->setEnabled(false);
    }
    // 4: always the active patients, whatever list was shown before.
    {
        const QSignalBlocker block(m_ui.listMode[0]);
        m_ui.listMode[0]->setChecked(true);
    }
    listActivePatients();
    // 5: the default printer comes with printing. 6: the extra days after the control.
    if (s.service()) {
        s.config.extraDays = AppConfig::readExtraDays(*s.service());
        s.calc.extra_days = s.config.extraDays;
    }
    // 7: a Millewin patient code from the command line, used once.
    const QString code = s.commandLine.trimmed();
    if (code.size() == 22 && s.archive()) {
        const std::optional<QString> id = PatientList(*s.archive()).idForMillewinCode(code);
        if (!id) {
            m_prompter.inform(QStringLiteral("Il paziente attivo non è ancora incluso nell'archivio di Velk.\n"
                                             "Eseguire la procedura di importazione."));
            s.commandLine.clear();
            return;
        }
        loadPatient(*id);
    }
    // 8
    s.commandLine.clear();
    // 9
    if (s.firstActivation) {
        m_ui.search->setFocus();
        s.firstActivation = false;
    }
}

void MainWindow::onFocusWindowChanged(QWindow *window)
{
    if (!window)
        return; // another application: coming back from it is no Activation
    if (window == windowHandle()) {
        const bool back = m_focusInProgramWindow;
        m_focusInProgramWindow = false;
        if (back && !m_unloaded)
            activate();
        return;
    }
    // Decided now: the window may be gone by the time the focus is back here.
    m_focusInProgramWindow = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            m_focusInProgramWindow = isProgramWindow(w);
}

void MainWindow::updateRemoteIndicator()
{
    const auto state = m_session.location.indicator();
    m_ui.contact[2]->setVisible(state == ArchiveLocationState::Indicator::Connected);
    m_ui.contact[3]->setVisible(state == ArchiveLocationState::Indicator::NotConnected);
}

// ---------------------------------------------------------------------------------------
// The patient list

void MainWindow::lista_clienti(const QList<PatientListRow> &rows)
{
    m_ui.listModel->setRows(rows);
}

int MainWindow::listCount() const
{
    return m_ui.listModel->rowCount();
}

void MainWindow::listActivePatients()
{
    lista_clienti(m_session.archive() ? PatientList(*m_session.archive()).active() : QList<PatientListRow>());
}

void MainWindow::listAllPatients()
{
    lista_clienti(m_session.archive() ? PatientList(*m_session.archive()).all() : QList<PatientListRow>());
}

void MainWindow::searchChanged(const QString &text)
{
    // Leading spaces go and letters are capitals, also for pasted text.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    const QString clean = text.mid(lead).toUpper();
    if (clean != text) {
        const int cursor = int(qMax<qsizetype>(0, m_ui.search->cursorPosition() - lead));
        m_ui.search->setText(clean); // comes back here with the clean text
        m_ui.search->setCursorPosition(cursor);
        return;
    }
    if (clean.isEmpty() || !m_session.archive()) {
        lista_clienti({});
        return;
    }
    lista_clienti(PatientList(*m_session.archive()).startingWith(clean));
}

void MainWindow::loadFirstRow(bool needsText)
{
    if (listCount() == 0 || (needsText && m_ui.search->text().trimmed().isEmpty()))
        return;
    if (offerUnsavedReport())
        loadRow(0, false);
}

void MainWindow::loadRow(int row, bool editInactive)
{
    if (row < 0 || row >= listCount() || !m_session.archive())
        return;
    const std::optional<LoadedPatient> patient = PatientLoader(*m_session.archive()).load(m_ui.listModel->row(row).id);
    if (!patient)
        return;
    carica_cliente(*patient);
    // An inactive patient is opened at once in the patient window, to be taken back in care.
    if (editInactive && !patient->active)
        requestPatientWindow(patient->id);
}

bool MainWindow::loadPatient(const QString &id)
{
    if (!m_session.archive())
        return false;
    const std::optional<LoadedPatient> patient = PatientLoader(*m_session.archive()).load(id);
    if (!patient)
        return false;
    carica_cliente(*patient);
    return true;
}

void MainWindow::showPatientMenu(const QPoint &globalPos)
{
    m_ui.patientMenu->popup(globalPos);
}

// ---------------------------------------------------------------------------------------
// Loading a patient and the reset

void MainWindow::carica_cliente(const LoadedPatient &p)
{
    Session &s = m_session;
    PatientInHand &h = s.patient;
    const QChar sep = s.decimalSeparator();

    // 1
    m_ui.tool(12)->hide();
    azzera_modulo();
    h.noReadings = false;
    s.pazienteCaricato = true;

    // 2: the reset cleared the current id, so the previous id is the loaded one; the
    // patient window edits that row even if the doctor types a new id there.
    h.previousId = p.id;
    h.currentId = p.id;
    h.fullName = p.completo;
    h.target = p.target;
    if (p.target > 0)
        m_ui.target->setText(NumberFormat::general(p.target, sep));
    h.min = p.min;
    h.max = p.max;
    h.drug = p.acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    h.sex = p.sex;
    h.indication = p.indication;
    h.telephone = p.telephone;
    h.email = p.email;
    h.birthDate = p.birthDate;

    // 3: the drug of an archived patient is changed only in the patient window.
    h.fourMgOnly = p.acenocoumarol && p.fourMgOnly;
    h.noQuarters = p.noQuarters;
    m_ui.noQuarters->setChecked(p.noQuarters);
    m_ui.drug[p.acenocoumarol ? 1 : 0]->setChecked(true);
    m_ui.drug[0]->setEnabled(false);
    m_ui.drug[1]->setEnabled(false);
    m_ui.noQuarters->setEnabled(false);

    // 4: a report kept as rich text is shown instead of the notes.
    h.comments = p.comments;
    h.report = p.report;
    const QString shown = p.report.startsWith(QLatin1String("{\\")) ? p.report : p.comments;
    // Rich text in the archive is RTF, read by the report's own reader once it exists;
    // until then only plain notes are shown.
    if (!shown.startsWith(QLatin1String("{\\")))
        m_ui.report->setPlainText(shown);

    // 5, 6
    m_ui.name->setText(p.completo + QLatin1Char(' ') + p.telephone + QLatin1Char(' ') + p.mobile);
    if (const std::optional<int> age = PatientLoader::completedYears(p.birthDate, s.clock().today()))
        m_ui.inputs[3]->setText(QString::number(*age));

    // 7
    if (p.milleImport) {
        h.milleImport = true;
        h.milleCodice = p.milleCodice;
        h.milleUserId = p.milleUserId;
        h.milleProblemCode = p.milleProblemCode;
    }

    // 8
    s.log().write(QStringLiteral(">[carica_cliente] >>") + m_ui.name->text());
    s.log().writeRaw(QString(36, QLatin1Char('-')));
    if (p.milleImport)
        s.log().writeRaw(QStringLiteral("MilleImport:") + p.milleCodice);

    // 9: telephone and e-mail only when the number or address can be used; a short
    // telephone also turns "telefona" off, as a short address does for the e-mail.
    setPatientCommands(true);
    const bool canCall = p.telephone.trimmed().size() >= 9;
    m_ui.action(QStringLiteral("telefona"))->setEnabled(canCall);
    m_ui.contact[0]->setVisible(canCall);
    if (canCall)
        m_ui.contact[0]->setToolTip(QStringLiteral("Chiama ") + p.completo + QLatin1Char(' ') + p.telephone);
    const bool canMail = p.email.trimmed().size() >= 9;
    m_ui.action(QStringLiteral("email_referto"))->setEnabled(canMail);
    m_ui.contact[1]->setVisible(canMail);
    if (canMail)
        m_ui.contact[1]->setToolTip(QStringLiteral("email ") + p.completo + QLatin1Char(' ') + p.email);

    // What the next calculation takes from the patient record.
    s.calc.drug = h.drug;
    s.calc.no_quarters = h.noQuarters;
    s.calc.range_min = h.min;
    s.calc.range_max = h.max;

    // 10, 11
    if (!p.lastReading) {
        h.noReadings = true;
        return;
    }
    const LastReading &last = *p.lastReading;
    h.lastReading = last;
    const float stored = float(last.doseNew);
    s.calc.stored_dose = stored;
    m_ui.inputs[0]->setText(NumberFormat::general(arrotonda_dose(stored, h.drug, stored), sep));
    m_ui.inputs[1]->setText(NumberFormat::general(float(last.inr), sep));
    m_ui.lastReportDate->setText(last.date.toString(QStringLiteral("dd/MM/yyyy")));

    // 12: the coverage bar and the adverse-event mark are drawn here once they exist;
    // 13: likewise the HTML report view when it is the default.
}

void MainWindow::azzera_modulo()
{
    Session &s = m_session;
    PatientInHand &h = s.patient;
    const QDate today = s.clock().today();

    // 1, and the calculation state of 3: everything of the last calculation goes, the
    // report starts today and the minimise-variability switch is the practice's again.
    s.calc.reset(today, s.config.minimiseReentry, s.config.extraDays);
    s.calc.next_control = today;
    h.clear();

    // 2: "telefona" and "email referto" stay as they were.
    setPatientCommands(false);
    m_ui.drug[0]->setEnabled(true);
    m_ui.drug[1]->setEnabled(true);
    m_ui.noQuarters->setEnabled(true);
    m_ui.noHistory->setEnabled(false);
    m_ui.noHistory->setChecked(false);
    m_ui.noQuarters->setChecked(false);

    // 3
    for (NumericLineEdit *box : m_ui.inputs)
        box->clear();
    m_ui.name->clear();

    // 4
    setHint(QString());
    m_ui.lastReportDate->clear();
    s.pazienteCaricato = false;
    m_ui.drug[0]->setChecked(true);
    m_ui.target->setText(s.defaultTargetText());

    // 5
    m_ui.coverageGreen->setGeometry(0, 0, 0, m_ui.coverageBar->height());
    m_ui.coverageRed->setGeometry(0, 0, 0, m_ui.coverageBar->height());
    m_ui.coveragePercent->clear();
    m_ui.coverageDays[0]->clear();
    m_ui.coverageDays[1]->clear();
    m_ui.contact[0]->hide();
    m_ui.contact[1]->hide();
    m_ui.report->clear();

    // 6: the Millewin link went with h.clear().
    m_ui.inputs[0]->setFocus();
}

void MainWindow::setPatientCommands(bool on)
{
    for (const char *name : {"mostra_rilievi", "modifica_record", "elimina_record", "segnalazione_evento",
                             "v_segnalazione_evento"})
        m_ui.action(QString::fromLatin1(name))->setEnabled(on);
    m_ui.tool(8)->setEnabled(on);
}

// ---------------------------------------------------------------------------------------
// Inputs

void MainWindow::moveFocusOn(QWidget *)
{
    focusNextPrevChild(true);
    m_cues.play(1);
}

void MainWindow::inputReturn(int box)
{
    if (box == 2 && m_session.pazienteCaricato && NumberFormat::parseOrZero(m_ui.inputs[2]->text()) > 0) {
        requestCalculation();
        return;
    }
    moveFocusOn(m_ui.inputs[box]);
}

void MainWindow::setFreeDrug(bool acenocoumarol)
{
    m_session.patient.drug = acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    m_session.calc.drug = m_session.patient.drug;
    m_ui.noQuarters->setEnabled(!acenocoumarol);
}

void MainWindow::stepTarget(bool up)
{
    // Single precision, tenths, within 1.5 and 4.5; an empty box counts as 0.
    float value = float(NumberFormat::parseOrZero(m_ui.target->text()));
    value = up ? std::min(value + 0.1f, 4.5f) : std::max(value - 0.1f, 1.5f);
    m_ui.target->setText(NumberFormat::pattern(value, QStringLiteral("#0.0#"), m_session.decimalSeparator()));
}

void MainWindow::checkTarget()
{
    float value = float(NumberFormat::parseOrZero(m_ui.target->text()));
    if (value < 1.5f) {
        m_prompter.inform(QStringLiteral("target INR inferiore al minimo consentito. Verrà adottato il valore 1,5"));
        value = 1.5f;
    } else if (value > 4.5f) {
        m_prompter.inform(QStringLiteral("target INR superiore al massimo consentito. Verrà adottato il valore 4,5"));
        value = 4.5f;
    }
    m_ui.target->setText(NumberFormat::pattern(value, QStringLiteral("#.#"), m_session.decimalSeparator()));
}

void MainWindow::applyInputFont(const QFont &font)
{
    for (NumericLineEdit *box : m_ui.inputs)
        box->setFont(font);
    m_ui.search->setFont(font);
    QFont small = font;
    small.setPointSize(10);
    m_ui.name->setFont(small);
}

void MainWindow::chooseInputFont()
{
    const std::optional<QFont> font = m_chooseFont(m_ui.inputs[0]->font());
    if (!font)
        return;
    applyInputFont(*font);
    if (m_session.service())
        m_session.config.storeInputFont(*m_session.service(), font->family(), font->pointSize(), font->bold(),
                                        font->italic());
}

// ---------------------------------------------------------------------------------------
// Hooks for the parts of the program that come later

bool MainWindow::offerUnsavedReport()
{
    // A report that was neither printed nor stored is offered for storing here; no
    // report can be composed yet, so there is never one to offer.
    return true;
}

void MainWindow::requestCalculation()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&MainWindow::calculationRequested)))
        Q_EMIT calculationRequested();
    else
        notAvailable();
}

void MainWindow::requestPatientWindow(const QString &id)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&MainWindow::patientWindowRequested)))
        Q_EMIT patientWindowRequested(id);
    else
        notAvailable();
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
    HintContext c;
    c.patientLoaded = m_session.pazienteCaricato;
    c.fullName = m_session.patient.fullName;
    c.listCount = listCount();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        c.text = box->text();
    c.lastReportDate = m_ui.lastReportDate->text();
    c.acenocoumarol = m_ui.drug[1]->isChecked();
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
    if (type == QEvent::Enter && watched != m_ui.list->viewport())
        setHint(hintFor(watched, false));
    else if (type == QEvent::FocusIn)
        setHint(hintFor(watched, true));

    if (watched == m_ui.search) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut)
            setFocusHighlight(m_ui.search, type == QEvent::FocusIn);
        if (isEnter(event)) {
            loadFirstRow(true);
            return true;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (watched == m_ui.inputs[i] && isEnter(event)) {
            inputReturn(i);
            return true;
        }
    if (watched == m_ui.target) {
        if (isEnter(event)) {
            moveFocusOn(m_ui.target);
            return true;
        }
        if (type == QEvent::FocusOut) {
            // Only when the doctor moves to another control, not when a message or another
            // window takes the focus away.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                checkTarget();
        }
    }
    if (watched == m_ui.name && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(event)) {
            m_cues.play(1);
            requestCalculation();
            return true;
        }
        // At most 35 characters typed; a longer text put there on loading stays whole.
        const QString typed = key->text();
        if (typed.size() == 1 && typed.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)
            && m_ui.name->text().size() - m_ui.name->selectedText().size() >= 35)
            return true;
    }
    if ((watched == m_ui.listMode[0] || watched == m_ui.listMode[1]) && isEnter(event)) {
        moveFocusOn(static_cast<QWidget *>(watched));
        return true;
    }
    if (watched == m_ui.list && isEnter(event)) {
        const int row = m_ui.list->currentIndex().row();
        loadRow(row, false);
        if (row >= 0)
            m_ui.list->selectRow(row);
        return true;
    }
    if ((watched == m_ui.list || watched == m_ui.list->viewport()) && type == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() != QContextMenuEvent::Keyboard || m_session.pazienteCaricato)
            showPatientMenu(menuEvent->globalPos());
        return true;
    }
    if ((watched == m_ui.commaIndicator || watched == m_ui.pointIndicator) && type == QEvent::MouseButtonDblClick)
        regionalSettings();
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Closing

void MainWindow::chiusura()
{
    if (m_prompter.ask({QStringLiteral("chiudere?"), QStringLiteral("fine lavoro"), PromptButtons::YesNo,
                        PromptIcon::None})
        == PromptAnswer::Yes)
        close();
}

void MainWindow::uscita()
{
    m_cues.play(2);
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    unload();
    event->accept();
}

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
    s.closeArchive();
    s.log().write(QStringLiteral(">[start:frm_unload]programma terminato"));
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QSize screen = this->screen() ? this->screen()->size() : QSize(1024, 768);
    const int t = WindowPlacement::twipsPerPixel;
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    WindowPlacement{g.x() * t, g.y() * t, g.width() * t, g.height() * t, state}
        .save(s.settings(), kStart, screen.width() * t, screen.height() * t);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (screen() && width() >= screen()->size().width())
        setHint(QStringLiteral("Per ripristinare le dimensioni: SHIT + F12"));
}

// ---------------------------------------------------------------------------------------
// Program switches

void MainWindow::toggleSounds()
{
    Session &s = m_session;
    if (s.config.sounds) {
        m_cues.play(1);
        s.config.sounds = false;
    } else {
        s.config.sounds = true;
    }
    m_cues.setEnabled(s.config.sounds);
    if (s.config.sounds)
        m_cues.play(2);
    m_ui.action(QStringLiteral("suoni"))->setChecked(s.config.sounds);
    if (s.service())
        s.service()->setSwitch(3, s.config.sounds);
}

void MainWindow::toggleDiagnostic()
{
    QAction *a = m_ui.action(QStringLiteral("diagnostico"));
    if (m_session.loading) {
        a->setChecked(m_session.diagnosticMode);
        return;
    }
    m_session.diagnosticMode = !m_session.diagnosticMode;
    m_session.settings().setValue(kStart, QStringLiteral("diagnostico"),
                                  m_session.diagnosticMode ? QStringLiteral("-1") : QStringLiteral("0"));
    a->setChecked(m_session.diagnosticMode);
}

void MainWindow::togglePasswordSkip()
{
    QAction *a = m_ui.action(QStringLiteral("nopass"));
    if (m_session.loading) {
        a->setChecked(m_session.passwordSkip);
        return;
    }
    m_session.passwordSkip = !m_session.passwordSkip;
    m_session.settings().setValue(kStart, QStringLiteral("nopass"),
                                  m_session.passwordSkip ? QStringLiteral("-1") : QStringLiteral("0"));
    a->setChecked(m_session.passwordSkip);
}

void MainWindow::toggleMillewinSwitch(const QString &key, bool on)
{
    // The Millewin switches are written as "1" and "0".
    m_session.settings().setValue(QStringLiteral("millewindb"), key, on ? QStringLiteral("1") : QStringLiteral("0"));
    if (key == QLatin1String("Accertamenti"))
        m_session.millewinExams = on;
    else if (key == QLatin1String("Diario"))
        m_session.millewinDiary = on;
    else
        m_session.millewinSummary = on;
}

void MainWindow::regionalSettings()
{
    const QString text = m_session.decimalPointMode
        ? QStringLiteral("Attualmente il sistema è impostato per lingua inglese, con uso di punto decimale.\n"
                         "Si desidera cambiare?\n"
                         "Sarà necessario riavviare il programma per rendere effettiva l'eventuale modifica")
        : QStringLiteral("Attualmente il sistema è impostato per lingua italiana, con uso di virgola decimale.\n"
                         "Si desidera cambiare tale impostazione ?\n"
                         "Sarà necessario riavviare il programma dopo eventuale modifica");
    if (m_prompter.ask({text, QStringLiteral("Impostazioni regionali del sistema"), PromptButtons::YesNoCancel,
                        PromptIcon::Question})
        == PromptAnswer::Yes)
        desktopSettingNotice();
}

void MainWindow::desktopSettingNotice()
{
    // Linux has no system dialogs of this kind to open from a program.
    m_prompter.inform(QStringLiteral("Questa impostazione appartiene al sistema: si modifica dalle impostazioni "
                                     "del desktop (lingua e formati, rete, informazioni sul sistema)."),
                      QStringLiteral("Velk"), PromptIcon::Information);
}

void MainWindow::restoreSize()
{
    showNormal();
    setGeometry(0, 0, 800, 600);
    move(0, 0);
}
