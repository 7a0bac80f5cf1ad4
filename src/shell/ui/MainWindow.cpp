#include "MainWindow.h"

#include "ArchiveDb.h"
#include "CuePlayer.h"
#include "Prompter.h"
#include "ServiceDb.h"
#include "Session.h"
#include "Settings.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>

namespace {

const QString kStart = QStringLiteral("start");

QString serviceOptionText(int option)
{
    switch (option) {
    case 1: return QStringLiteral("impostazioni da remoto");
    case 2: return QStringLiteral("impostazioni condivise");
    default: return QStringLiteral("impostazioni su locale");
    }
}

QString serviceOptionTip(int option)
{
    switch (option) {
    case 1: return QStringLiteral("Le impostazione del programma sono ricavate dal server remoto");
    case 2: return QStringLiteral("Le impostazione del programma sono condivise con gli altri utenti di questa macchina");
    default: return QStringLiteral("Le impostazione del programma sono proprie per ciascun utente di questo PC");
    }
}

} // namespace

MainWindow::MainWindow(Session &session, Prompter &prompter, CuePlayer &cues, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_prompter(prompter), m_cues(cues)
{
    setObjectName(QStringLiteral("start"));
    setWindowTitle(QStringLiteral("Velk"));
    buildMenus();
    setCentralWidget(buildCentral());

    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        statusBar()->addWidget(m_panels[i], i == 0 ? 3 : 1);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_panels[0]->setToolTip(QStringLiteral("indirizzo del database clienti e rilievi"));
    m_panels[1]->setToolTip(QStringLiteral("indica se il db per impostazioni è quello locale o remoto"));

    // Esc is the window's own key, whatever control has the focus.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &MainWindow::chiusura);

    resize(811, 642);
}

MainWindow::~MainWindow() = default;

QAction *MainWindow::addAction(QMenu *menu, const QString &name, const QString &text,
                               const QKeySequence &shortcut, bool enabled)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setEnabled(enabled);
    m_actions.insert(name, a);
    return a;
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *comandi = bar->addMenu(QStringLiteral("Co&mandi"));
    addAction(comandi, QStringLiteral("genera_prospetto"), QStringLiteral("Genera Prospetto"), Qt::Key_F5);
    addAction(comandi, QStringLiteral("stampa_prospetto"), QStringLiteral("Stampa Prospetto"), Qt::Key_F6);
    addAction(comandi, QStringLiteral("calcola_dose"), QStringLiteral("Calcola dose settimanale"), Qt::Key_F4);
    addAction(comandi, QStringLiteral("nuovo_calcolo"), QStringLiteral("Nuovo Calcolo"), Qt::Key_F8);
    comandi->addSeparator();
    connect(addAction(comandi, QStringLiteral("uscita"), QStringLiteral("uscita"), Qt::Key_F12, true),
            &QAction::triggered, this, &MainWindow::uscita);

    QMenu *config = bar->addMenu(QStringLiteral("&Configurazione"));
    addAction(config, QStringLiteral("generale"), QStringLiteral("generale"), Qt::Key_F2);
    addAction(config, QStringLiteral("testi_referto"), QStringLiteral("testi referto"));
    QAction *sounds = addAction(config, QStringLiteral("suoni"), QStringLiteral("attiva/disattiva suoni"), Qt::Key_F3, true);
    sounds->setCheckable(true);
    connect(sounds, &QAction::triggered, this, &MainWindow::toggleSounds);
    addAction(config, QStringLiteral("margini"), QStringLiteral("margini e font"));
    addAction(config, QStringLiteral("patologie"), QStringLiteral("quadro patologie"));
    addAction(config, QStringLiteral("taratura_modello"), QStringLiteral("taratura modello"));
    addAction(config, QStringLiteral("logo"), QStringLiteral("inserimento logo"));
    addAction(config, QStringLiteral("menu_personalizzato"), QStringLiteral("menù personalizzato"));
    addAction(config, QStringLiteral("password"), QStringLiteral("password"));
    addAction(config, QStringLiteral("font_caselle"), QStringLiteral("font caselle di testo"));
    config->addSeparator();
    connect(addAction(config, QStringLiteral("impostazioni_regionali"), QStringLiteral("Impostazioni Regionali"), {}, true),
            &QAction::triggered, this, &MainWindow::regionalSettings);
    QAction *diag = addAction(config, QStringLiteral("diagnostico"), QStringLiteral("diagnostico"), {}, true);
    diag->setCheckable(true);
    connect(diag, &QAction::triggered, this, &MainWindow::toggleDiagnostic);
    QAction *nopass = addAction(config, QStringLiteral("nopass"), QStringLiteral("No Pass"), {}, true);
    nopass->setCheckable(true);
    connect(nopass, &QAction::triggered, this, &MainWindow::togglePasswordSkip);
    addAction(config, QStringLiteral("aggiornamento_prontuario"), QStringLiteral("Aggiornamento prontuario"));
    connect(addAction(config, QStringLiteral("esegui_amministratore"), QStringLiteral("Esegui come amministratore"), {}, true),
            &QAction::triggered, this, &MainWindow::desktopSettingNotice);
    QMenu *mw = config->addMenu(QStringLiteral("Allacciamento Mw"));
    mw->setObjectName(QStringLiteral("allacciamento_mw"));
    struct {
        const char *name, *text, *key;
    } mwSwitches[] = {{"mw_accertamenti", "scrivi risultati in accertamenti", "Accertamenti"},
                      {"mw_diario", "scrivi referto completo nel diario", "Diario"},
                      {"mw_sintetico", "scrivi referto sintetico nel diario", "Sintetico"}};
    for (const auto &sw : mwSwitches) {
        QAction *a = addAction(mw, QString::fromLatin1(sw.name), QString::fromLatin1(sw.text), {}, true);
        a->setCheckable(true);
        const QString key = QString::fromLatin1(sw.key);
        connect(a, &QAction::toggled, this, [this, key](bool on) { toggleMillewinSwitch(key, on); });
    }
    QMenu *patch = config->addMenu(QStringLiteral("Patch"));
    addAction(patch, QStringLiteral("indice_descrizione"), QStringLiteral("indice descrizione"));

    QMenu *special = bar->addMenu(QStringLiteral("Situazioni speciali"));
    addAction(special, QStringLiteral("avvio_ordinario"), QStringLiteral("avvio ordinario TAO"));
    addAction(special, QStringLiteral("avvio_rapido"), QStringLiteral("avvio rapido TAO"));
    addAction(special, QStringLiteral("chirurgia"), QStringLiteral("preparazione chirugia"));

    QMenu *archive = bar->addMenu(QStringLiteral("&Gestione archivio"));
    QMenu *newRecord = archive->addMenu(QStringLiteral("nuovo record"));
    addAction(newRecord, QStringLiteral("importa_mw"), QStringLiteral("importa da mw"));
    addAction(newRecord, QStringLiteral("inserimento_diretto"), QStringLiteral("inserimento diretto"), Qt::Key_F7);
    addAction(archive, QStringLiteral("mostra_rilievi"), QStringLiteral("mostra rilievi"), Qt::Key_F9);
    addAction(archive, QStringLiteral("modifica_record"), QStringLiteral("modifica record"));
    addAction(archive, QStringLiteral("segnalazione_evento"), QStringLiteral("segnalazione_evento"));
    addAction(archive, QStringLiteral("elimina_record"), QStringLiteral("elimina record"));
    addAction(archive, QStringLiteral("telefona"), QStringLiteral("telefona"));
    addAction(archive, QStringLiteral("email_referto"), QStringLiteral("email referto"));
    archive->addSeparator();
    connect(addAction(archive, QStringLiteral("lista_tutti"), QStringLiteral("lista tutti"), {}, true),
            &QAction::triggered, this, [this] {
                if (m_listMode[1])
                    m_listMode[1]->setChecked(true);
                listActivePatients();
            });
    addAction(archive, QStringLiteral("stampa_elenco"), QStringLiteral("stampa elenco"));
    addAction(archive, QStringLiteral("rapporto_giornaliero"), QStringLiteral("rapporto giornaliero"));
    archive->addSeparator();
    addAction(archive, QStringLiteral("backup_archivio"), QStringLiteral("backup archivio"));
    addAction(archive, QStringLiteral("sincronizza"), QStringLiteral("sincronizza"));
    addAction(archive, QStringLiteral("aggiorna_da_remoto"), QStringLiteral("aggiorna da archivio remoto"));
    addAction(archive, QStringLiteral("trasferisci_su_remoto"), QStringLiteral("trasferisci su archivio remoto"));
    connect(addAction(archive, QStringLiteral("indica_database"), QStringLiteral("indica database attivo"), {}, true),
            &QAction::triggered, this, &MainWindow::showActiveDatabase);
    addAction(archive, QStringLiteral("compatta_database"), QStringLiteral("compatta database"));
    addAction(archive, QStringLiteral("report_fcsa"), QStringLiteral("Report FCSA "));

    QMenu *info = bar->addMenu(QStringLiteral("&Info Paziente"));
    addAction(info, QStringLiteral("istruzioni_tao"), QStringLiteral("Istruzioni per TAO"));
    addAction(info, QStringLiteral("vademecum_fcsa"), QStringLiteral("Vademecum FCSA"));

    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    connect(addAction(view, QStringLiteral("ripristina_dimensioni"), QStringLiteral("ripristina dimensioni"),
                      QKeySequence(Qt::SHIFT | Qt::Key_F12), true),
            &QAction::triggered, this, &MainWindow::restoreSize);
    addAction(view, QStringLiteral("cambia_layout"), QStringLiteral("cambia layout  referto"));
    addAction(view, QStringLiteral("anteprima"), QStringLiteral("anteprima di stampa"), QKeySequence(Qt::CTRL | Qt::Key_P));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    addAction(help, QStringLiteral("manuale"), QStringLiteral("manuale di Velk"), Qt::Key_F1);
    addAction(help, QStringLiteral("istruzioni_partire"), QStringLiteral("solo istruzioni per partire"));
    addAction(help, QStringLiteral("manuale_tao"), QStringLiteral("manuale TAO"));
    addAction(help, QStringLiteral("scheda_coumadin"), QStringLiteral("scheda tecnica Coumadin"));
    connect(addAction(help, QStringLiteral("test_server"), QStringLiteral("test_server"), {}, true),
            &QAction::triggered, this, [this] {
                // A round trip to the archive; nothing is shown.
                if (m_session.archive())
                    QSqlQuery(m_session.archive()->db()).exec(QStringLiteral("SELECT COUNT(*) FROM rilievi"));
            });

    QMenu *infoMenu = bar->addMenu(QStringLiteral("&Info"));
    addAction(infoMenu, QStringLiteral("statistiche"), QStringLiteral("statistiche"));
    connect(addAction(infoMenu, QStringLiteral("informazioni_sistema"), QStringLiteral("informazioni sul sistema"), {}, true),
            &QAction::triggered, this, &MainWindow::desktopSettingNotice);
    connect(addAction(infoMenu, QStringLiteral("proprieta_internet"), QStringLiteral("proprietà internet"), {}, true),
            &QAction::triggered, this, &MainWindow::desktopSettingNotice);
    addAction(infoMenu, QStringLiteral("drivers_odbc"), QStringLiteral("drivers ODBC installati"));

    QMenu *fcsa = bar->addMenu(QStringLiteral("FCSA"));
    addAction(fcsa, QStringLiteral("report_xml"), QStringLiteral("Generazione Report Xml"), QKeySequence(Qt::CTRL | Qt::Key_R));
}

void MainWindow::buildToolbar(QWidget *parent, QBoxLayout *layout)
{
    struct Tool {
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    const Tool tools[] = {
        {"richiama manuale utente", QStyle::SP_DialogHelpButton},
        {"Configurazione", QStyle::SP_FileDialogDetailedView},
        {"suoni", QStyle::SP_MediaVolume},
        {"impostazione dose", QStyle::SP_FileDialogContentsView},
        {"avvio calcolo", QStyle::SP_MediaPlay},
        {"stampa", QStyle::SP_DialogSaveButton},
        {"nuovo...", QStyle::SP_FileIcon},
        {"azzera", QStyle::SP_DialogResetButton},
        {"rilievi inr", QStyle::SP_FileDialogListView},
        {"password", QStyle::SP_DialogYesButton},
        {"uscita", QStyle::SP_DialogCloseButton},
    };
    for (int i = 0; i < 11; ++i) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        b->setToolTip(QString::fromUtf8(tools[i].tip));
        b->setIcon(style()->standardIcon(tools[i].icon));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setEnabled(false);
        m_toolButtons.insert(b->objectName(), b);
        layout->addWidget(b);
    }
    m_toolButtons.value(QStringLiteral("Picture1_2"))->setEnabled(true);
    connect(m_toolButtons.value(QStringLiteral("Picture1_2")), &QToolButton::clicked, this, &MainWindow::toggleSounds);
    m_toolButtons.value(QStringLiteral("Picture1_10"))->setEnabled(true);
    connect(m_toolButtons.value(QStringLiteral("Picture1_10")), &QToolButton::clicked, this, &MainWindow::uscita);
    layout->addStretch(1);
}

QWidget *MainWindow::buildCentral()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 4, 6, 4);

    auto *toolbar = new QHBoxLayout;
    buildToolbar(central, toolbar);
    outer->addLayout(toolbar);

    auto *top = new QHBoxLayout;
    outer->addLayout(top, 2);

    // Left: search and patient list.
    auto *left = new QVBoxLayout;
    top->addLayout(left, 3);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(central);
    m_search->setObjectName(QStringLiteral("Text4"));
    QFont bold = m_search->font();
    bold.setBold(true);
    m_search->setFont(bold);
    m_search->setEnabled(true);
    searchRow->addWidget(m_search, 1);
    auto *ok = new QPushButton(QStringLiteral("ok"), central);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setEnabled(false);
    searchRow->addWidget(ok);
    left->addLayout(searchRow);
    auto *modeRow = new QHBoxLayout;
    m_listMode[0] = new QRadioButton(QStringLiteral("Attivi"), central);
    m_listMode[0]->setObjectName(QStringLiteral("Option2_0"));
    m_listMode[0]->setToolTip(QStringLiteral("visualizza solo pazienti già inclusi nella gestione Velk"));
    m_listMode[0]->setChecked(true);
    m_listMode[1] = new QRadioButton(QStringLiteral("Tutti"), central);
    m_listMode[1]->setObjectName(QStringLiteral("Option2_1"));
    m_listMode[1]->setToolTip(QStringLiteral("cerca nell'archio dell'applicativo pazienti da inserire"));
    modeRow->addWidget(m_listMode[0]);
    modeRow->addWidget(m_listMode[1]);
    modeRow->addStretch(1);
    left->addLayout(modeRow);
    connect(m_listMode[0], &QRadioButton::toggled, this, [this] { listActivePatients(); });
    m_list = new QTableView(central);
    m_list->setObjectName(QStringLiteral("g1"));
    m_listModel = new QStandardItemModel(0, 4, m_list);
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("assistito"),
                                            QStringLiteral("nascita"), QStringLiteral("id")});
    m_list->setModel(m_listModel);
    m_list->setColumnHidden(3, true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnWidth(0, 20);
    m_list->setColumnWidth(1, 173);
    m_list->setColumnWidth(2, 63);
    left->addWidget(m_list, 1);

    // Right: the inputs.
    auto *inputsBox = new QGroupBox(central);
    inputsBox->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(inputsBox);
    top->addWidget(inputsBox, 4);
    const char *tips[] = {"DOSE settimanale", "precedente valore INR", "nuovo valore INR", "Eta' dell'assistito"};
    const char *labels[] = {"mg/sett", "preced.", "ultimo", "età"};
    for (int i = 0; i < 4; ++i) {
        m_inputs[i] = new QLineEdit(inputsBox);
        m_inputs[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_inputs[i]->setToolTip(QString::fromUtf8(tips[i]));
        m_inputs[i]->setMaxLength(6);
        QFont f = m_inputs[i]->font();
        f.setPointSize(14);
        m_inputs[i]->setFont(f);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), inputsBox), 0, i);
        grid->addWidget(m_inputs[i], 1, i);
    }
    auto *targetRow = new QHBoxLayout;
    auto *down = new QPushButton(QStringLiteral("◀"), inputsBox);
    down->setObjectName(QStringLiteral("Command2_0"));
    down->setEnabled(false);
    m_target = new QLineEdit(inputsBox);
    m_target->setObjectName(QStringLiteral("Text5"));
    m_target->setToolTip(QStringLiteral("target INR"));
    m_target->setMaxLength(3);
    m_target->setFixedWidth(48);
    m_target->setAlignment(Qt::AlignCenter);
    auto *up = new QPushButton(QStringLiteral("▶"), inputsBox);
    up->setObjectName(QStringLiteral("Command2_1"));
    up->setEnabled(false);
    targetRow->addWidget(new QLabel(QStringLiteral("target INR"), inputsBox));
    targetRow->addWidget(down);
    targetRow->addWidget(m_target);
    targetRow->addWidget(up);
    targetRow->addStretch(1);
    grid->addLayout(targetRow, 2, 0, 1, 4);

    auto *drugRow = new QHBoxLayout;
    m_drug[0] = new QRadioButton(QStringLiteral("warfarin"), inputsBox);
    m_drug[0]->setObjectName(QStringLiteral("Option1_0"));
    m_drug[0]->setChecked(true);
    m_drug[1] = new QRadioButton(QStringLiteral("acenoc."), inputsBox);
    m_drug[1]->setObjectName(QStringLiteral("Option1_1"));
    m_noQuarters = new QCheckBox(QStringLiteral("non usare quarti"), inputsBox);
    m_noQuarters->setObjectName(QStringLiteral("Check1"));
    m_noQuarters->setToolTip(QStringLiteral("non impiegare il quarto di compressa"));
    m_noHistory = new QCheckBox(QStringLiteral("non utilizzare dati storici"), inputsBox);
    m_noHistory->setObjectName(QStringLiteral("Check2"));
    m_noHistory->setEnabled(false);
    drugRow->addWidget(m_drug[0]);
    drugRow->addWidget(m_drug[1]);
    drugRow->addWidget(m_noQuarters);
    drugRow->addWidget(m_noHistory);
    drugRow->addStretch(1);
    grid->addLayout(drugRow, 3, 0, 1, 4);

    m_name = new QLineEdit(inputsBox);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_name->setToolTip(QStringLiteral("NOME DEL PAZIENTE -OPZIONALE-"));
    m_name->setMaxLength(35);
    grid->addWidget(m_name, 4, 0, 1, 4);

    auto *dateRow = new QHBoxLayout;
    m_lastReport = new QLabel(inputsBox);
    m_lastReport->setObjectName(QStringLiteral("Label7"));
    m_lastReport->setToolTip(QStringLiteral("data ultimo prospetto"));
    auto *changeDate = new QToolButton(inputsBox);
    changeDate->setObjectName(QStringLiteral("Picture1_11"));
    changeDate->setToolTip(QStringLiteral("cambia data ultimo INR"));
    changeDate->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    changeDate->setEnabled(false);
    auto *events = new QToolButton(inputsBox);
    events->setObjectName(QStringLiteral("Picture1_12"));
    events->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    events->hide();
    dateRow->addWidget(new QLabel(QStringLiteral("ultimo prospetto:"), inputsBox));
    dateRow->addWidget(m_lastReport, 1);
    dateRow->addWidget(changeDate);
    dateRow->addWidget(events);
    grid->addLayout(dateRow, 5, 0, 1, 4);

    // Coverage bar (drawn by the coverage once a patient is loaded).
    auto *coverage = new QFrame(inputsBox);
    coverage->setObjectName(QStringLiteral("Picture3"));
    coverage->setFrameShape(QFrame::Box);
    coverage->setToolTip(QStringLiteral("copertura terapeutica"));
    auto *covLayout = new QVBoxLayout(coverage);
    covLayout->setContentsMargins(2, 2, 2, 2);
    auto *scale = new QLabel(QStringLiteral("0+++++++25++++++50++++++75++++++100"), coverage);
    scale->setObjectName(QStringLiteral("Label5"));
    covLayout->addWidget(scale);
    grid->addWidget(coverage, 6, 0, 1, 4);

    auto *contactRow = new QHBoxLayout;
    const char *contactNames[] = {"Picture2_0", "Picture2_1", "Picture2_2", "Picture2_3"};
    const char *contactTips[] = {"", "", "connesso a database remoto", "connessione non riuscita"};
    for (int i = 0; i < 4; ++i) {
        auto *p = new QToolButton(inputsBox);
        p->setObjectName(QString::fromLatin1(contactNames[i]));
        p->setToolTip(QString::fromUtf8(contactTips[i]));
        p->setAutoRaise(true);
        p->hide();
        contactRow->addWidget(p);
    }
    auto *sync = new QPushButton(QStringLiteral("sincronizza archivo"), inputsBox);
    sync->setObjectName(QStringLiteral("Command6"));
    sync->setEnabled(false);
    contactRow->addStretch(1);
    contactRow->addWidget(sync);
    grid->addLayout(contactRow, 7, 0, 1, 4);

    // Report tool bar and the report itself.
    auto *frame5 = new QFrame(central);
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto *reportBar = new QHBoxLayout(frame5);
    reportBar->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i <= 12; ++i) {
        auto *b = new QToolButton(frame5);
        b->setObjectName(QStringLiteral("Command4_%1").arg(i));
        b->setEnabled(false);
        b->setAutoRaise(true);
        reportBar->addWidget(b);
    }
    const char *formatting[] = {"G", "C", "S", "B", "A", "+", "-", "⇤", "↔", "⇥", "T", "✂", "⎘"};
    for (int i = 0; i <= 12; ++i)
        frame5->findChild<QToolButton *>(QStringLiteral("Command4_%1").arg(i))->setText(QString::fromUtf8(formatting[i]));
    auto *command3 = new QPushButton(QStringLiteral("stampa"), frame5);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setEnabled(false);
    auto *command5 = new QPushButton(QStringLiteral("anteprima"), frame5);
    command5->setObjectName(QStringLiteral("Command5"));
    command5->setEnabled(false);
    auto *printers = new QComboBox(frame5);
    printers->setObjectName(QStringLiteral("Combo1"));
    printers->setEnabled(false);
    m_pointIndicator = new QLabel(QStringLiteral("EN ."), frame5);
    m_pointIndicator->setObjectName(QStringLiteral("Picture5"));
    m_commaIndicator = new QLabel(QStringLiteral("IT ,"), frame5);
    m_commaIndicator->setObjectName(QStringLiteral("Picture6"));
    for (QLabel *l : {m_pointIndicator, m_commaIndicator}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->installEventFilter(this);
        l->hide();
    }
    reportBar->addStretch(1);
    reportBar->addWidget(command3);
    reportBar->addWidget(command5);
    reportBar->addWidget(printers);
    reportBar->addWidget(m_pointIndicator);
    reportBar->addWidget(m_commaIndicator);
    outer->addWidget(frame5);

    m_report = new QTextEdit(central);
    m_report->setObjectName(QStringLiteral("RichTextBox1"));
    // The report's columns: tab stops at 4000, 7300 and 8900 twips.
    QTextOption option = m_report->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (int twips : {4000, 7300, 8900})
        tabs << QTextOption::Tab(twips / qreal(WindowPlacement::twipsPerPixel), QTextOption::LeftTab);
    option.setTabs(tabs);
    m_report->document()->setDefaultTextOption(option);
    outer->addWidget(m_report, 3);

    m_hint = new QLabel(central);
    m_hint->setObjectName(QStringLiteral("Label1_7"));
    m_hint->setFrameShape(QFrame::StyledPanel);
    m_hint->setMinimumHeight(22);
    outer->addWidget(m_hint);
    return central;
}

void MainWindow::applyStartUp()
{
    Session &s = m_session;
    m_actions.value(QStringLiteral("diagnostico"))->setChecked(s.diagnosticMode);
    m_actions.value(QStringLiteral("nopass"))->setChecked(s.passwordSkip);
    // Set the Millewin checks without writing them back.
    const struct {
        const char *name;
        bool on;
    } mw[] = {{"mw_accertamenti", s.millewinExams}, {"mw_diario", s.millewinDiary}, {"mw_sintetico", s.millewinSummary}};
    for (const auto &m : mw) {
        QAction *a = m_actions.value(QString::fromLatin1(m.name));
        const QSignalBlocker block(a);
        a->setChecked(m.on);
    }
    m_actions.value(QStringLiteral("suoni"))->setChecked(s.config.sounds);

    m_commaIndicator->setVisible(!s.decimalPointMode);
    m_pointIndicator->setVisible(s.decimalPointMode);

    m_panels[0]->setText(s.archivePath);
    m_panels[1]->setText(serviceOptionText(s.serviceOption));
    m_panels[1]->setToolTip(serviceOptionTip(s.serviceOption));
    m_panels[2]->setText(s.doctorName);

    if (!s.config.inputFontName.isEmpty()) {
        QFont f(s.config.inputFontName, s.config.inputFontSize);
        f.setBold(s.config.inputFontBold);
        f.setItalic(s.config.inputFontItalic);
        for (QLineEdit *box : m_inputs)
            box->setFont(f);
        m_search->setFont(f);
        f.setPointSize(10);
        m_name->setFont(f);
    }

    QString caption = QStringLiteral("Velk");
    if (!s.doctorName.isEmpty())
        caption += QStringLiteral(" - ") + s.doctorName;
    setWindowTitle(caption + QLatin1Char(' ') + s.startDate.toString(QStringLiteral("dd/MM/yyyy")));
    m_target->setText(s.defaultTargetText());
}

void MainWindow::activate()
{
    // 3: drug option in force; a patient's drug is fixed while he is loaded
    m_noQuarters->setEnabled(m_drug[0]->isChecked() && !m_session.pazienteCaricato);
    m_noHistory->setEnabled(false);
    // 4
    listActivePatients();
    // 6
    if (m_session.service())
        m_session.config.extraDays = AppConfig::readExtraDays(*m_session.service());
    // 7: a Millewin patient code from the command line, used once
    const QString code = m_session.commandLine.trimmed();
    if (code.size() == 22 && m_session.archive()) {
        QSqlQuery q(m_session.archive()->db());
        q.prepare(QStringLiteral("SELECT id FROM clienti WHERE mille_codice = ?"));
        q.addBindValue(code);
        if (!q.exec() || !q.next()) {
            m_prompter.inform(QStringLiteral("Il paziente attivo non è ancora incluso nell'archivio di Velk.\n"
                                             "Eseguire la procedura di importazione."));
        } else {
            const QString id = q.value(0).toString();
            for (int row = 0; row < m_listModel->rowCount(); ++row)
                if (m_listModel->item(row, 3)->text() == id)
                    m_list->selectRow(row);
        }
    }
    m_session.commandLine.clear();
    // 9
    if (m_session.firstActivation) {
        m_search->setFocus();
        m_session.firstActivation = false;
    }
}

void MainWindow::listActivePatients()
{
    m_listModel->removeRows(0, m_listModel->rowCount());
    if (!m_session.archive())
        return;
    QSqlQuery q(m_session.archive()->db());
    const bool activeOnly = m_listMode[0]->isChecked();
    q.prepare(activeOnly ? QStringLiteral("SELECT id, mille_import, completo, nascita FROM clienti "
                                          "WHERE status = ? ORDER BY cognome, nome")
                         : QStringLiteral("SELECT id, mille_import, completo, nascita FROM clienti "
                                          "ORDER BY cognome, nome"));
    if (activeOnly)
        q.addBindValue(true);
    if (!q.exec())
        return;
    const QBrush linked = palette().brush(QPalette::ToolTipBase);
    int n = 0;
    while (q.next()) {
        QList<QStandardItem *> row;
        row << new QStandardItem(QString::number(++n));
        row << new QStandardItem(q.value(2).toString());
        row << new QStandardItem(q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")));
        row << new QStandardItem(q.value(0).toString());
        if (q.value(1).toBool()) {
            row[1]->setBackground(linked);
            row[2]->setBackground(linked);
        }
        m_listModel->appendRow(row);
    }
}

void MainWindow::setHint(const QString &text)
{
    m_hint->setText(text);
}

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

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_commaIndicator || watched == m_pointIndicator) {
        if (event->type() == QEvent::Enter)
            setHint(watched == m_commaIndicator
                        ? QStringLiteral("Impostazioni regionali: Italia.  Doppio click per modificare")
                        : QStringLiteral("Impostazioni regionali: Inglese. Doppio click per modificare"));
        else if (event->type() == QEvent::MouseButtonDblClick)
            regionalSettings();
    }
    return QMainWindow::eventFilter(watched, event);
}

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
    m_actions.value(QStringLiteral("suoni"))->setChecked(s.config.sounds);
    if (s.service())
        s.service()->setSwitch(3, s.config.sounds);
}

void MainWindow::toggleDiagnostic()
{
    QAction *a = m_actions.value(QStringLiteral("diagnostico"));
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
    QAction *a = m_actions.value(QStringLiteral("nopass"));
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

void MainWindow::showActiveDatabase()
{
    QString text = m_session.archivePath;
    if (m_session.remoteMode)
        text += m_session.remoteConnected ? QStringLiteral("\nindicato come database remoto: connessione in atto")
                                          : QStringLiteral("\nconnessione con database remoto non riuscita");
    m_prompter.inform(text, QStringLiteral("Database attivo"), PromptIcon::Information);
}
