#include "MainWindowUi.h"

#include "ConnectionString.h"

#include <algorithm>

#include "NumericLineEdit.h"
#include "PageView.h"
#include "Paths.h"
#include "PatientListModel.h"
#include "RichTextEdit.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>

QAction *MainWindowUi::add(QMenu *menu, const QString &name, const QString &text,
                           const QKeySequence &shortcut, bool enabled)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setEnabled(enabled);
    actions.insert(name, a);
    return a;
}

void MainWindowUi::setup(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("start"));
    window->setWindowTitle(QStringLiteral("Velk"));
    buildMenus(window);
    buildPatientMenu(window);
    window->setCentralWidget(buildCentral(window));

    window->statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        panels[i] = new QLabel(window);
        panels[i]->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        window->statusBar()->addWidget(panels[i], i == 0 ? 3 : 1);
    }
    panels[0]->setToolTip(QStringLiteral("indirizzo del database clienti e rilievi"));
    panels[1]->setToolTip(QStringLiteral("indica se il db per impostazioni è quello locale o remoto"));
    millewinWaiting = new QLabel(window);
    millewinWaiting->setObjectName(QStringLiteral("mw_in_attesa"));
    millewinWaiting->setToolTip(
        QStringLiteral("risultati non ancora trascritti in Millewin: partono appena Millewin risponde "
                       "(Configurazione > Allacciamento Mw > trascrivi risultati in attesa)"));
    millewinWaiting->setStyleSheet(QStringLiteral("QLabel { color: #b01c1c; font-weight: bold; }"));
    millewinWaiting->hide();
    window->statusBar()->addPermanentWidget(millewinWaiting);
}

void MainWindowUi::buildMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();

    QMenu *comandi = bar->addMenu(QStringLiteral("Co&mandi"));
    add(comandi, QStringLiteral("genera_prospetto"), QStringLiteral("Genera Prospetto"), Qt::Key_F5);
    add(comandi, QStringLiteral("stampa_prospetto"), QStringLiteral("Stampa Prospetto"), Qt::Key_F6);
    add(comandi, QStringLiteral("calcola_dose"), QStringLiteral("Calcola dose settimanale"), Qt::Key_F4);
    add(comandi, QStringLiteral("nuovo_calcolo"), QStringLiteral("Nuovo Calcolo"), Qt::Key_F8, true);
    comandi->addSeparator();
    add(comandi, QStringLiteral("uscita"), QStringLiteral("uscita"), Qt::Key_F12, true);

    QMenu *config = bar->addMenu(QStringLiteral("&Configurazione"));
    add(config, QStringLiteral("generale"), QStringLiteral("generale"), Qt::Key_F2);
    add(config, QStringLiteral("testi_referto"), QStringLiteral("testi referto"));
    add(config, QStringLiteral("suoni"), QStringLiteral("attiva/disattiva suoni"), Qt::Key_F3, true)
        ->setCheckable(true);
    add(config, QStringLiteral("margini"), QStringLiteral("margini e font"));
    add(config, QStringLiteral("patologie"), QStringLiteral("quadro patologie"));
    add(config, QStringLiteral("taratura_modello"), QStringLiteral("taratura modello"));
    add(config, QStringLiteral("logo"), QStringLiteral("inserimento logo"));
    add(config, QStringLiteral("layout_grafico"), QStringLiteral("layout grafico referto"));
    add(config, QStringLiteral("menu_personalizzato"), QStringLiteral("menù personalizzato"));
    add(config, QStringLiteral("password"), QStringLiteral("password"));
    add(config, QStringLiteral("font_caselle"), QStringLiteral("font caselle di testo"), {}, true);
    config->addSeparator();
    add(config, QStringLiteral("impostazioni_regionali"), QStringLiteral("Impostazioni Regionali"), {}, true);
    add(config, QStringLiteral("diagnostico"), QStringLiteral("diagnostico"), {}, true)->setCheckable(true);
    add(config, QStringLiteral("nopass"), QStringLiteral("No Pass"), {}, true)->setCheckable(true);
    add(config, QStringLiteral("aggiornamento_prontuario"), QStringLiteral("Aggiornamento prontuario"));
    add(config, QStringLiteral("esegui_amministratore"), QStringLiteral("Esegui come amministratore"), {},
        true);
    QMenu *mw = config->addMenu(QStringLiteral("Allacciamento Mw"));
    mw->setObjectName(QStringLiteral("allacciamento_mw"));
    QMenu *tables = mw->addMenu(QStringLiteral("Tabelle da aggiornare"));
    tables->setObjectName(QStringLiteral("tabelle_da_aggiornare"));
    add(tables, QStringLiteral("mw_accertamenti"), QStringLiteral("Accertamenti"), {}, true)
        ->setCheckable(true);
    add(tables, QStringLiteral("mw_diario"), QStringLiteral("Diario (prospetto completo)"), {}, true)
        ->setCheckable(true);
    add(tables, QStringLiteral("mw_sintetico"), QStringLiteral("Diario (sintetico)"), {}, true)
        ->setCheckable(true);
    add(mw, QStringLiteral("mw_trascrivi_in_attesa"), QStringLiteral("trascrivi risultati in attesa"));
    mw->addSeparator();
    for (const ConnectionString::Mode &mode : ConnectionString::modes())
        add(mw, mode.objectName, mode.caption);
    add(mw, QStringLiteral("mw_configura_stringa"), QStringLiteral("Configura stringa connessione"));
    QMenu *inrCodes = mw->addMenu(QStringLiteral("Codici INR"));
    inrCodes->setObjectName(QStringLiteral("codici_inr"));
    add(inrCodes, QStringLiteral("mw_inr_codice_mw"), QStringLiteral("codice_MW"));
    add(inrCodes, QStringLiteral("mw_inr_codice_nt"), QStringLiteral("codiceNT"));
    add(inrCodes, QStringLiteral("mw_inr_origine"), QStringLiteral("Catalogo origine"));
    add(inrCodes, QStringLiteral("mw_ricerca_codice"), QStringLiteral("Ricerca codice"));
    QMenu *tpCodes = mw->addMenu(QStringLiteral("Codici Tempo Protrombina"));
    tpCodes->setObjectName(QStringLiteral("codici_tp"));
    add(tpCodes, QStringLiteral("mw_tp_codice_mw"), QStringLiteral("codice_MW"));
    QMenu *patch = config->addMenu(QStringLiteral("Patch"));
    add(patch, QStringLiteral("indice_descrizione"), QStringLiteral("indice descrizione"));

    QMenu *special = bar->addMenu(QStringLiteral("Situazioni speciali"));
    add(special, QStringLiteral("avvio_ordinario"), QStringLiteral("avvio ordinario TAO"));
    add(special, QStringLiteral("avvio_rapido"), QStringLiteral("avvio rapido TAO"));
    add(special, QStringLiteral("chirurgia"), QStringLiteral("preparazione chirugia"));

    QMenu *archive = bar->addMenu(QStringLiteral("&Gestione archivio"));
    QMenu *newRecord = archive->addMenu(QStringLiteral("nuovo record"));
    newRecord->setObjectName(QStringLiteral("nuovo_record"));
    add(newRecord, QStringLiteral("importa_mw"), QStringLiteral("importa da mw"));
    add(newRecord, QStringLiteral("inserimento_diretto"), QStringLiteral("inserimento diretto"), Qt::Key_F7);
    add(archive, QStringLiteral("mostra_rilievi"), QStringLiteral("mostra rilievi"), Qt::Key_F9);
    add(archive, QStringLiteral("modifica_record"), QStringLiteral("modifica record"));
    add(archive, QStringLiteral("segnalazione_evento"), QStringLiteral("segnalazione_evento"));
    add(archive, QStringLiteral("elimina_record"), QStringLiteral("elimina record"));
    add(archive, QStringLiteral("telefona"), QStringLiteral("telefona"));
    add(archive, QStringLiteral("email_referto"), QStringLiteral("email referto"));
    archive->addSeparator();
    add(archive, QStringLiteral("lista_tutti"), QStringLiteral("lista tutti"), {}, true);
    add(archive, QStringLiteral("stampa_elenco"), QStringLiteral("stampa elenco"));
    add(archive, QStringLiteral("rapporto_giornaliero"), QStringLiteral("rapporto giornaliero"));
    add(archive, QStringLiteral("pazienti_da_richiamare"), QStringLiteral("pazienti da richiamare"));
    archive->addSeparator();
    add(archive, QStringLiteral("backup_archivio"), QStringLiteral("backup archivio"));
    add(archive, QStringLiteral("ripristina_backup"), QStringLiteral("ripristina da copia di backup"));
    add(archive, QStringLiteral("sincronizza"), QStringLiteral("sincronizza"));
    add(archive, QStringLiteral("aggiorna_da_remoto"), QStringLiteral("aggiorna da archivio remoto"));
    add(archive, QStringLiteral("trasferisci_su_remoto"), QStringLiteral("trasferisci su archivio remoto"),
        {}, true);
    add(archive, QStringLiteral("indica_database"), QStringLiteral("indica database attivo"), {}, true);
    add(archive, QStringLiteral("compatta_database"), QStringLiteral("compatta database"));
    add(archive, QStringLiteral("importa_mdb"), QStringLiteral("importa archivio Jet (.mdb)"));
    add(archive, QStringLiteral("report_fcsa"), QStringLiteral("Report FCSA "));

    QMenu *info = bar->addMenu(QStringLiteral("&Info Paziente"));
    add(info, QStringLiteral("istruzioni_tao"), QStringLiteral("Istruzioni per TAO"));
    add(info, QStringLiteral("vademecum_fcsa"), QStringLiteral("Vademecum FCSA"));

    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    add(view, QStringLiteral("ripristina_dimensioni"), QStringLiteral("ripristina dimensioni"),
        QKeySequence(Qt::SHIFT | Qt::Key_F12), true);
    add(view, QStringLiteral("cambia_layout"), QStringLiteral("cambia layout  referto"));
    add(view, QStringLiteral("anteprima"), QStringLiteral("anteprima di stampa"),
        QKeySequence(Qt::CTRL | Qt::Key_P));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    add(help, QStringLiteral("manuale"), QStringLiteral("manuale di Velk"), Qt::Key_F1);
    add(help, QStringLiteral("istruzioni_partire"), QStringLiteral("solo istruzioni per partire"));
    add(help, QStringLiteral("manuale_tao"), QStringLiteral("manuale TAO"));
    add(help, QStringLiteral("scheda_coumadin"), QStringLiteral("scheda tecnica Coumadin"));
    add(help, QStringLiteral("v_web"), QStringLiteral("collegamento web velk"));
    add(help, QStringLiteral("test_server"), QStringLiteral("test_server"), {}, true);

    QMenu *infoMenu = bar->addMenu(QStringLiteral("&Info"));
    add(infoMenu, QStringLiteral("statistiche"), QStringLiteral("statistiche"));
    add(infoMenu, QStringLiteral("modifiche_dose"), QStringLiteral("modifiche alla dose proposta"));
    add(infoMenu, QStringLiteral("informazioni_sistema"), QStringLiteral("informazioni sul sistema"), {},
        true);
    add(infoMenu, QStringLiteral("proprieta_internet"), QStringLiteral("proprietà internet"), {}, true);
    add(infoMenu, QStringLiteral("drivers_odbc"), QStringLiteral("drivers ODBC installati"));

    QMenu *fcsa = bar->addMenu(QStringLiteral("FCSA"));
    add(fcsa, QStringLiteral("report_xml"), QStringLiteral("Generazione Report Xml"),
        QKeySequence(Qt::CTRL | Qt::Key_R));
}

void MainWindowUi::buildPatientMenu(QMainWindow *window)
{
    // The same commands as "Gestione archivio": one action each, so enabling one enables
    // it in both menus. Only the event report has a caption of its own here.
    patientMenu = new QMenu(window);
    patientMenu->setObjectName(QStringLiteral("arc_clienti"));
    QMenu *newRecord = patientMenu->addMenu(QStringLiteral("nuovo record"));
    newRecord->addAction(action(QStringLiteral("importa_mw")));
    newRecord->addAction(action(QStringLiteral("inserimento_diretto")));
    patientMenu->addAction(action(QStringLiteral("mostra_rilievi")));
    add(patientMenu, QStringLiteral("v_segnalazione_evento"), QStringLiteral("segnalazione evento"));
    for (const char *name : {"modifica_record", "elimina_record", "telefona", "email_referto", "lista_tutti",
                             "rapporto_giornaliero", "stampa_elenco"})
        patientMenu->addAction(action(QString::fromLatin1(name)));
}

void MainWindowUi::buildToolbar(QWidget *parent, QBoxLayout *layout)
{
    struct Tool {
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    const Tool list[] = {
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
        b->setToolTip(QString::fromUtf8(list[i].tip));
        b->setIcon(parent->style()->standardIcon(list[i].icon));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setEnabled(false);
        tools.insert(i, b);
        layout->addWidget(b);
    }
    for (int i : {2, 7, 10})
        tools.value(i)->setEnabled(true);
    layout->addStretch(1);
}

QWidget *MainWindowUi::buildCentral(QMainWindow *window)
{
    auto *central = new QWidget(window);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 4, 6, 4);

    auto *toolbar = new QHBoxLayout;
    buildToolbar(central, toolbar);
    outer->addLayout(toolbar);

    auto *top = new QHBoxLayout;
    outer->addLayout(top, 2);

    // Left: search and patient list.
    auto *frame2 = new QFrame(central);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto *left = new QVBoxLayout(frame2);
    left->setContentsMargins(0, 0, 0, 0);
    top->addWidget(frame2, 3);
    auto *searchRow = new QHBoxLayout;
    search = new QLineEdit(frame2);
    search->setObjectName(QStringLiteral("Text4"));
    QFont bold = search->font();
    bold.setBold(true);
    search->setFont(bold);
    searchRow->addWidget(search, 1);
    loadFirst = new QPushButton(QStringLiteral("ok"), frame2);
    loadFirst->setObjectName(QStringLiteral("Command1"));
    searchRow->addWidget(loadFirst);
    left->addLayout(searchRow);
    auto *modeRow = new QHBoxLayout;
    listMode[0] = new QRadioButton(QStringLiteral("Attivi"), frame2);
    listMode[0]->setObjectName(QStringLiteral("Option2_0"));
    listMode[0]->setToolTip(QStringLiteral("visualizza solo pazienti già inclusi nella gestione Velk"));
    listMode[0]->setChecked(true);
    listMode[1] = new QRadioButton(QStringLiteral("Tutti"), frame2);
    listMode[1]->setObjectName(QStringLiteral("Option2_1"));
    listMode[1]->setToolTip(QStringLiteral("cerca nell'archio dell'applicativo pazienti da inserire"));
    modeRow->addWidget(listMode[0]);
    modeRow->addWidget(listMode[1]);
    modeRow->addStretch(1);
    left->addLayout(modeRow);
    list = new QTableView(frame2);
    list->setObjectName(QStringLiteral("g1"));
    listModel = new PatientListModel(list);
    list->setModel(listModel);
    list->setColumnHidden(PatientListModel::Id, true);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTabKeyNavigation(false);
    // The name takes what the number and the whole date leave.
    list->setColumnWidth(PatientListModel::Number, 34);
    list->setColumnWidth(PatientListModel::Birth, 84);
    list->horizontalHeader()->setSectionResizeMode(PatientListModel::Name, QHeaderView::Stretch);
    left->addWidget(list, 1);

    top->addWidget(buildInputs(central), 4);
    outer->addWidget(buildReport(central, outer), 0);

    report = new RichTextEdit(central);
    report->setObjectName(QStringLiteral("RichTextBox1"));
    // The report's columns: tab stops at 4000, 7300 and 8900 twips.
    QTextOption option = report->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (int twips : {4000, 7300, 8900})
        tabs << QTextOption::Tab(twips / qreal(WindowPlacement::twipsPerPixel), QTextOption::LeftTab);
    option.setTabs(tabs);
    report->document()->setDefaultTextOption(option);
    outer->addWidget(report, 3);
    // The page view shares the text view's place: one of the two is shown.
    page = new PageView(Paths::resourceFolder(), central);
    page->setObjectName(QStringLiteral("WebBrowser1"));
    page->hide();
    outer->addWidget(page, 3);

    hint = new QLabel(central);
    hint->setObjectName(QStringLiteral("Label1_7"));
    hint->setFrameShape(QFrame::StyledPanel);
    hint->setMinimumHeight(22);
    outer->addWidget(hint);
    return central;
}

QWidget *MainWindowUi::buildInputs(QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(box);
    const char *tips[] = {"DOSE settimanale", "precedente valore INR", "nuovo valore INR",
                          "Eta' dell'assistito"};
    const char *labels[] = {"mg/sett", "preced.", "ultimo", "età"};
    for (int i = 0; i < 4; ++i) {
        inputs[i] = new NumericLineEdit(box);
        inputs[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        inputs[i]->setToolTip(QString::fromUtf8(tips[i]));
        inputs[i]->setHighlightOnFocus(true);
        QFont f = inputs[i]->font();
        f.setPointSize(14);
        inputs[i]->setFont(f);
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), box), 0, i);
        grid->addWidget(inputs[i], 1, i);
    }

    auto *targetRow = new QHBoxLayout;
    targetArrow[0] = new QPushButton(QStringLiteral("▼"), box);
    targetArrow[0]->setObjectName(QStringLiteral("Command2_0"));
    target = new NumericLineEdit(box);
    target->setObjectName(QStringLiteral("Text5"));
    target->setToolTip(QStringLiteral("target INR"));
    target->setTypedLimit(3);
    target->setFixedWidth(56);
    target->setAlignment(Qt::AlignCenter);
    targetArrow[1] = new QPushButton(QStringLiteral("▲"), box);
    targetArrow[1]->setObjectName(QStringLiteral("Command2_1"));
    for (QPushButton *arrow : targetArrow)
        arrow->setFixedWidth(32);
    targetRow->addWidget(new QLabel(QStringLiteral("target INR"), box));
    targetRow->addWidget(targetArrow[0]);
    targetRow->addWidget(target);
    targetRow->addWidget(targetArrow[1]);
    targetRow->addStretch(1);
    grid->addLayout(targetRow, 2, 0, 1, 4);

    auto *drugRow = new QHBoxLayout;
    drug[0] = new QRadioButton(QStringLiteral("warfarin"), box);
    drug[0]->setObjectName(QStringLiteral("Option1_0"));
    drug[0]->setChecked(true);
    drug[1] = new QRadioButton(QStringLiteral("acenoc."), box);
    drug[1]->setObjectName(QStringLiteral("Option1_1"));
    noQuarters = new QCheckBox(QStringLiteral("non usare quarti"), box);
    noQuarters->setObjectName(QStringLiteral("Check1"));
    noQuarters->setToolTip(QStringLiteral("non impiegare il quarto di compressa"));
    noHistory = new QCheckBox(QStringLiteral("non utilizzare dati storici"), box);
    noHistory->setObjectName(QStringLiteral("Check2"));
    noHistory->setEnabled(false);
    drugRow->addWidget(drug[0]);
    drugRow->addWidget(drug[1]);
    drugRow->addWidget(noQuarters);
    drugRow->addWidget(noHistory);
    drugRow->addStretch(1);
    grid->addLayout(drugRow, 3, 0, 1, 4);

    name = new QLineEdit(box);
    name->setObjectName(QStringLiteral("Text2"));
    name->setToolTip(QStringLiteral("NOME DEL PAZIENTE -OPZIONALE-"));
    grid->addWidget(name, 4, 0, 1, 4);

    auto *dateRow = new QHBoxLayout;
    lastReportDate = new QLabel(box);
    lastReportDate->setObjectName(QStringLiteral("Label7"));
    lastReportDate->setToolTip(QStringLiteral("data ultimo prospetto"));
    auto *changeDate = new QToolButton(box);
    changeDate->setObjectName(QStringLiteral("Picture1_11"));
    changeDate->setToolTip(QStringLiteral("cambia data ultimo INR"));
    changeDate->setIcon(box->style()->standardIcon(QStyle::SP_FileDialogInfoView));
    changeDate->setEnabled(false);
    tools.insert(11, changeDate);
    auto *events = new QToolButton(box);
    events->setObjectName(QStringLiteral("Picture1_12"));
    events->setIcon(box->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    events->hide();
    tools.insert(12, events);
    dateRow->addWidget(new QLabel(QStringLiteral("ultimo prospetto:"), box));
    dateRow->addWidget(lastReportDate, 1);
    dateRow->addWidget(changeDate);
    dateRow->addWidget(events);
    grid->addLayout(dateRow, 5, 0, 1, 4);

    // The coverage bar: 3000 twips stand for 100 %; the coverage draws the green and
    // red parts once a patient is loaded.
    auto *coverage = new QFrame(box);
    coverage->setObjectName(QStringLiteral("Picture3"));
    coverage->setToolTip(QStringLiteral("copertura terapeutica"));
    auto *covLayout = new QGridLayout(coverage);
    covLayout->setContentsMargins(2, 2, 2, 2);
    auto *scale = new QLabel(QStringLiteral("0+++++++25++++++50++++++75++++++100"), coverage);
    // The scale stands exactly over the bar, so the doctor reads the percent off it: a
    // small font, and the bar as long as the scale when the scale needs more room.
    int barWidth = 3000 / WindowPlacement::twipsPerPixel;
    {
        QFont f = scale->font();
        f.setPointSizeF(7.5);
        scale->setFont(f);
        barWidth = std::max(barWidth, QFontMetrics(f).horizontalAdvance(scale->text()));
        scale->setFixedWidth(barWidth);
    }
    scale->setObjectName(QStringLiteral("Label1_5"));
    auto *caption = new QLabel(QStringLiteral("copertura terapeutica"), coverage);
    caption->setObjectName(QStringLiteral("Label1_6"));
    coverageBar = new QFrame(coverage);
    coverageBar->setObjectName(QStringLiteral("Shape2"));
    coverageBar->setFrameShape(QFrame::Box);
    coverageBar->setFixedSize(barWidth, 14);
    coverageGreen = new QFrame(coverageBar);
    coverageGreen->setObjectName(QStringLiteral("Shape1"));
    coverageGreen->setStyleSheet(QStringLiteral("background: #2e9b3a"));
    coverageGreen->setGeometry(0, 0, 0, 14);
    coverageRed = new QFrame(coverageBar);
    coverageRed->setObjectName(QStringLiteral("Shape3"));
    coverageRed->setStyleSheet(QStringLiteral("background: #c62828"));
    coverageRed->setGeometry(0, 0, 0, 14);
    coveragePercent = new QLabel(coverage);
    coveragePercent->setObjectName(QStringLiteral("Label5"));
    for (int i = 0; i < 2; ++i) {
        coverageDays[i] = new QLabel(coverage);
        coverageDays[i]->setObjectName(QStringLiteral("Label3_%1").arg(i));
    }
    covLayout->addWidget(caption, 0, 0);
    covLayout->addWidget(coveragePercent, 0, 1);
    covLayout->addWidget(coverageDays[0], 0, 2);
    covLayout->addWidget(coverageDays[1], 0, 3);
    covLayout->addWidget(scale, 1, 0, 1, 4);
    covLayout->addWidget(coverageBar, 2, 0, 1, 4);
    grid->addWidget(coverage, 6, 0, 1, 4);

    auto *contactRow = new QHBoxLayout;
    const char *contactTips[] = {"", "", "connesso a database remoto", "connessione non riuscita"};
    const QStyle::StandardPixmap contactIcons[] = {QStyle::SP_DialogYesButton, QStyle::SP_DialogSaveButton,
                                                   QStyle::SP_DriveNetIcon, QStyle::SP_MessageBoxCritical};
    for (int i = 0; i < 4; ++i) {
        contact[i] = new QToolButton(box);
        contact[i]->setObjectName(QStringLiteral("Picture2_%1").arg(i));
        contact[i]->setToolTip(QString::fromUtf8(contactTips[i]));
        contact[i]->setIcon(box->style()->standardIcon(contactIcons[i]));
        contact[i]->setAutoRaise(true);
        contact[i]->hide();
        contactRow->addWidget(contact[i]);
    }
    auto *sync = new QPushButton(QStringLiteral("sincronizza archivo"), box);
    sync->setObjectName(QStringLiteral("Command6"));
    sync->setEnabled(false);
    contactRow->addStretch(1);
    contactRow->addWidget(sync);
    grid->addLayout(contactRow, 7, 0, 1, 4);
    return box;
}

QWidget *MainWindowUi::buildReport(QWidget *parent, QBoxLayout *)
{
    auto *frame5 = new QFrame(parent);
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto *bar = new QHBoxLayout(frame5);
    bar->setContentsMargins(0, 0, 0, 0);
    const char *formatting[] = {"A+", "A-", "N+", "↔", "Inc", "⇤", "⇥", "Σ", "Cop", "⌨", "St", "Tx", "Del"};
    for (int i = 0; i <= 12; ++i) {
        auto *b = new QToolButton(frame5);
        b->setObjectName(QStringLiteral("Command4_%1").arg(i));
        b->setText(QString::fromUtf8(formatting[i]));
        b->setEnabled(false);
        b->setAutoRaise(true);
        bar->addWidget(b);
        reportTools[i] = b;
    }
    viewSwitch = new QPushButton(QStringLiteral("testo"), frame5);
    viewSwitch->setObjectName(QStringLiteral("Command3"));
    viewSwitch->setToolTip(QStringLiteral("passa alla modalità testo"));
    viewSwitch->setEnabled(false);
    preview = new QPushButton(QStringLiteral("anteprima"), frame5);
    preview->setObjectName(QStringLiteral("Command5"));
    preview->setEnabled(false);
    printers = new QComboBox(frame5);
    printers->setObjectName(QStringLiteral("Combo1"));
    printers->setToolTip(QStringLiteral("stampante"));
    printers->setEnabled(false);
    pointIndicator = new QLabel(QStringLiteral("EN ."), frame5);
    pointIndicator->setObjectName(QStringLiteral("Picture5"));
    commaIndicator = new QLabel(QStringLiteral("IT ,"), frame5);
    commaIndicator->setObjectName(QStringLiteral("Picture6"));
    for (QLabel *l : {pointIndicator, commaIndicator}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->hide();
    }
    bar->addStretch(1);
    bar->addWidget(viewSwitch);
    bar->addWidget(preview);
    bar->addWidget(printers);
    bar->addWidget(pointIndicator);
    bar->addWidget(commaIndicator);
    return frame5;
}
