#include "RilieviWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "RilieviWindowParts.h"

#include "ArchiveDb.h"
#include "Clock.h"
#include "Coverage.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "Paths.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "ReadingsGraphView.h"
#include "RilieviPrinting.h"
#include "RilieviReportViewer.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>

#ifndef VELK_VERSION
#define VELK_VERSION "11.1"
#endif

using namespace rilievi;

RilieviWindow::RilieviWindow(ArchiveDb &archive, const QString &patientId, Prompter &prompter,
                             CuePlayer &cues, const Clock &clock, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_patientId(patientId), m_prompter(prompter), m_cues(cues),
      m_clock(clock)
{
    setObjectName(QStringLiteral("rilievi"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    buildMenus(bar);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left: the list and, under it, the editing boxes and the commands.
    auto *leftPanel = new QWidget(this);
    auto *left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    body->addWidget(leftPanel, 0);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("n"), QStringLiteral("data"), QStringLiteral("INR"),
                                       QStringLiteral("prec."), QStringLiteral("nuova"),
                                       QStringLiteral("codice")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnHidden(CodiceColumn, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setColumnWidth(NumberColumn, fontMetrics().horizontalAdvance(QStringLiteral("999")) + 8);
    m_grid->setColumnWidth(DateColumn, 1800 / 15);
    for (int c : {InrColumn, BeforeColumn, NewColumn})
        m_grid->setColumnWidth(c, fontMetrics().horizontalAdvance(QStringLiteral("000,00")) + 12);
    // As wide as its columns: the rest of the window goes to the graph.
    m_grid->setFixedWidth(m_grid->columnWidth(NumberColumn) + m_grid->columnWidth(DateColumn) +
                          3 * m_grid->columnWidth(InrColumn) +
                          m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth());
    leftPanel->setFixedWidth(m_grid->width());
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { editRow(row); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int row = m_grid->rowAt(at.y());
        if (row < 0)
            return;
        m_grid->setCurrentCell(row, DateColumn);
        showReport();
    });
    left->addWidget(m_grid, 1);

    auto *boxes = new QGridLayout;
    const char *captions[] = {"data", "INR", "prec.", "nuova"};
    const char *tips[] = {"edita data rilievo (gg/mm/anno)", "valore INR", "dose settimanale",
                          "nuova dose settimanale"};
    const int lengths[] = {10, 4, 5, 5};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("Text4_%1").arg(i));
        m_boxes[i]->setToolTip(QString::fromUtf8(tips[i]));
        m_boxes[i]->setMaxLength(lengths[i]);
        m_boxes[i]->installEventFilter(this);
        boxes->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), 0, i);
        boxes->addWidget(m_boxes[i], 1, i);
    }
    m_boxes[0]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 8);
    boxes->setColumnStretch(0, 3);
    for (int i = 1; i < 4; ++i)
        boxes->setColumnStretch(i, 2);
    left->addLayout(boxes);
    m_editedRow = new QLabel(this);
    m_editedRow->setObjectName(QStringLiteral("Label7"));
    left->addWidget(m_editedRow);

    auto *commands = new QGridLayout;
    const struct {
        Command index;
        const char *text;
        const char *tip;
    } commandSet[] = {{InsertCommand, "INSERT", "archivia come nuovo rilievo"},
                      {UpdateCommand, "UPDATE", "salva modifiche rilievo pre-esistente"},
                      {ClearCommand, "CLEAR", "pulisci campi immissione dati rilievo"},
                      {DeleteCommand, "DELETE", "cancella il rilievo selezionato"},
                      {InfoCommand, "?", "info gestione rilievi"}};
    int place = 0;
    for (const auto &c : commandSet) {
        auto *button = new QPushButton(QString::fromLatin1(c.text), this);
        button->setObjectName(QStringLiteral("Command3_%1").arg(int(c.index)));
        button->setToolTip(QString::fromUtf8(c.tip));
        m_commands[c.index] = button;
        commands->addWidget(button, place / 3, place % 3);
        ++place;
    }
    connect(m_commands[InsertCommand], &QPushButton::clicked, this, &RilieviWindow::insertReading);
    connect(m_commands[UpdateCommand], &QPushButton::clicked, this, &RilieviWindow::updateReading);
    connect(m_commands[ClearCommand], &QPushButton::clicked, this, &RilieviWindow::clearBoxes);
    connect(m_commands[DeleteCommand], &QPushButton::clicked, this, &RilieviWindow::deleteReading);
    connect(m_commands[InfoCommand], &QPushButton::clicked, this, &RilieviWindow::showInfo);
    auto *exit = new QPushButton(QStringLiteral("EXIT"), this);
    exit->setObjectName(QStringLiteral("Command1"));
    connect(exit, &QPushButton::clicked, this, &RilieviWindow::reject);
    commands->addWidget(exit, 1, 2);
    left->addLayout(commands);
    // Enter in the last box moves on to the commands.
    QWidget::setTabOrder(m_boxes[3], m_commands[InsertCommand]);

    // Right: the figures, and the graph with the readings it is drawn from.
    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    auto *frame = new QGroupBox(QStringLiteral("STATUS"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    buildStatus(frame);
    right->addWidget(frame);

    auto *pictureRow = new QHBoxLayout;
    right->addLayout(pictureRow, 1);
    auto *pictureColumn = new QVBoxLayout;
    pictureRow->addLayout(pictureColumn, 1);
    m_graph = new ReadingsGraphView(this);
    pictureColumn->addWidget(m_graph, 1);
    m_pointerInr = new QLabel(this);
    m_pointerInr->setObjectName(QStringLiteral("Label2"));
    pictureColumn->addWidget(m_pointerInr);
    m_inrList = new QListWidget(this);
    m_inrList->setObjectName(QStringLiteral("List5"));
    m_dateList = new QListWidget(this);
    m_dateList->setObjectName(QStringLiteral("List1"));
    m_inrList->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00,00")) + 30);
    m_dateList->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 30);
    pictureRow->addWidget(m_inrList);
    pictureRow->addWidget(m_dateList);
    connect(m_graph, &ReadingsGraphView::pointed, this, [this](std::optional<int> index, double inr) {
        if (index) {
            m_inrList->setCurrentRow(*index);
            m_dateList->setCurrentRow(*index);
        }
        m_pointerInr->setText(NumberFormat::pattern(inr, QStringLiteral("##0.0#"), m_separator));
    });

    setEdited(0);
    // The designed size: 12000 x 9000 twips.
    resize(800, 600);
}

RilieviWindow::~RilieviWindow() = default;

void RilieviWindow::buildMenus(QMenuBar *bar)
{
    QMenu *options = bar->addMenu(QStringLiteral("&opzioni"));
    auto add = [this](QMenu *menu, const QString &text, const QKeySequence &key,
                      void (RilieviWindow::*slot)()) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(key);
        return action;
    };
    QAction *help = options->addAction(QStringLiteral("help"));
    help->setShortcut(Qt::Key_F1);
    connect(help, &QAction::triggered, this, [this] {
        const QString page = QString::fromLatin1(HelpDocuments::Readings);
        if (m_helpOpener)
            m_helpOpener(page);
        else
            openHelpDocument(this, page);
    });
    add(options, QStringLiteral("copia griglia"), QKeySequence::Copy, &RilieviWindow::copyGrid);
    add(options, QStringLiteral("stampa grafico"), Qt::Key_F4, &RilieviWindow::printGraph);
    add(options, QStringLiteral("stampa testo"), Qt::Key_F5, &RilieviWindow::printText);
    add(options, QStringLiteral("mostra referto"), Qt::Key_F9, &RilieviWindow::showReport);
    QAction *close = options->addAction(QStringLiteral("chiudi"), this, &RilieviWindow::reject);
    close->setShortcut(Qt::Key_F12);

    QMenu *view = bar->addMenu(QStringLiteral("View"));
    view->addAction(QStringLiteral("ripristina dimensioni form"), this, &RilieviWindow::restoreSize);
    m_lastYear = view->addAction(QStringLiteral("mostra solo ultimo anno"));
    m_lastYear->setObjectName(QStringLiteral("ultimo_anno"));
    m_lastYear->setCheckable(true);
    connect(m_lastYear, &QAction::toggled, this, [this] {
        if (m_loaded)
            fillList();
    });

    QMenu *print = bar->addMenu(QStringLiteral("Print"));
    print->addAction(QStringLiteral("Stampa finestra"), this, &RilieviWindow::printWindow);
}

void RilieviWindow::buildStatus(QGroupBox *frame)
{
    auto *layout = new QGridLayout(frame);
    for (int i = 0; i < 11; ++i) {
        m_status[i] = new QLabel(frame);
        m_status[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_status[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The patient on the left, the coverage beside him, the period and the means below.
    const int left[] = {NameLabel, IndicationLabel, RangeLabel, AgeLabel};
    const int right[] = {CoverageLabel, AboveMaxLabel, InRangeLabel, TimeInRangeLabel};
    for (int row = 0; row < 4; ++row) {
        layout->addWidget(m_status[left[row]], row, 0);
        layout->addWidget(m_status[right[row]], row, 1);
    }
    layout->addWidget(m_status[PeriodLabel], 4, 0, 1, 2);
    layout->addWidget(m_status[InrLabel], 5, 0);
    layout->addWidget(m_status[DoseLabel], 5, 1);
    layout->setVerticalSpacing(2);
    m_status[AgeLabel]->setToolTip(QStringLiteral("ETA'"));
    m_status[TimeInRangeLabel]->setToolTip(
        QStringLiteral("tempo nel range terapeutico, interpolazione lineare di Rosendaal"));
}

void RilieviWindow::setDecimalSeparator(QChar separator)
{
    m_separator = separator;
    m_graph->setDecimalSeparator(separator);
}

// ---------------------------------------------------------------------------------------
// Opening and filling

void RilieviWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        frmLoad();
}

void RilieviWindow::frmLoad()
{
    write(QStringLiteral(">[rilievi:frm_load] modulo rilievi aperto"));
    {
        const QSignalBlocker block(m_lastYear);
        m_lastYear->setChecked(false);
    }
    fillList();
    const QString name = m_patient ? m_patient->completo : QString();
    setWindowTitle(QStringLiteral("Velk " VELK_VERSION " -  Gestione Rilievi - paziente ") + name);
    if (!m_readings.isEmpty())
        write(QStringLiteral(">[rilievi:frm_load] recupero dati cliente eseguito. Chiamata Graph..."));
    m_loaded = true;
}

void RilieviWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) {
        write(QStringLiteral(">[rilievi:frm_activate] calcolo copertura"));
        showCoverage();
    }
}

void RilieviWindow::fillList()
{
    write(QStringLiteral(">[rilievi:esegui_query] esecuzione query sui rilievi..."));
    // The patient's range is read again: another workstation may have changed it.
    QString error;
    m_patient = PatientLoader(m_archive).load(m_patientId, &error);
    const std::optional<QDate> since =
        m_lastYear->isChecked() ? std::optional<QDate>(m_clock.today().addDays(-365)) : std::nullopt;
    if (error.isEmpty())
        m_readings = Readings::forPatient(m_archive.db(), m_patientId, since, &error);
    else
        m_readings.clear(); // the list never shows readings of a patient that cannot be read

    const int keptCodice = m_grid->currentRow() >= 0 && m_grid->item(m_grid->currentRow(), CodiceColumn)
                               ? m_grid->item(m_grid->currentRow(), CodiceColumn)->text().toInt()
                               : 0;
    m_grid->setRowCount(0);
    m_inrList->clear();
    m_dateList->clear();
    m_pointerInr->clear();
    for (QLabel *label : m_status)
        label->clear();
    if (!error.isEmpty()) {
        // A list that could not be read is said to be so, in the log and on stderr too.
        const bool lost = m_archive.database().connectionLost();
        FailureReport::show(
            m_prompter, m_log, QStringLiteral("rilievi:esegui_query"),
            {QStringLiteral("errore lettura rilievi: ") +
                 (lost ? QStringLiteral("il collegamento con il server dell'archivio si è "
                                        "interrotto; Velk si ricollegherà alla prossima operazione (") +
                             error + QLatin1Char(')')
                       : error),
             QString(), PromptButtons::Ok, PromptIcon::Critical});
    }
    // No reading (all deleted, or none in the last year): an empty list, graph and figures,
    // never the readings of before.
    if (m_readings.isEmpty()) {
        m_graph->clear();
        showCoverage();
        setEdited(0);
        return;
    }

    write(QStringLiteral(">[rilievi:esegui_query]carica rilievi su griglia"));
    const QList<Reading> rows = shownRows();
    m_grid->setRowCount(int(rows.size()));
    int currentRow = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const Reading &r = rows.at(row);
        const QString cells[] = {QString::number(row + 1), Readings::dateCell(r.data),
                                 number(r.valore),         number(r.dosePre),
                                 number(r.doseNew),        QString::number(r.codice)};
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c != DateColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, c, item);
        }
        if (r.codice == keptCodice)
            currentRow = row;
    }
    m_grid->setCurrentCell(currentRow, DateColumn);
    write(QStringLiteral(">[rilievi:esegui_query]carica listbox con numero rilievi: ") +
          QString::number(rows.size()));

    // The graph's lists: the readings it draws, those with an INR.
    for (auto r = m_readings.crbegin(); r != m_readings.crend(); ++r) {
        if (!r->valore)
            continue;
        m_inrList->addItem(number(r->valore));
        m_dateList->addItem(r->data.toString(QStringLiteral("dd/MM/yyyy")));
    }
    write(QStringLiteral(">[rilievi:esegui_query]caricamento eseguito"));

    showStatistics();
    drawGraph();
    showCoverage();
    showPatient();

    // The row being edited keeps its reading, wherever the list now shows it.
    const auto edited = std::find_if(rows.cbegin(), rows.cend(),
                                     [this](const Reading &r) { return r.codice == m_editedCodice; });
    if (edited == rows.cend())
        setEdited(0);
    else
        m_editedRow->setText(QStringLiteral("riga n. ") + QString::number(edited - rows.cbegin() + 1));
}

QList<Reading> RilieviWindow::shownRows() const
{
    return m_readings.mid(0, Readings::listLimit);
}

void RilieviWindow::showPatient()
{
    if (!m_patient)
        return;
    const LoadedPatient &p = *m_patient;
    m_status[NameLabel]->setText(p.completo);
    m_status[IndicationLabel]->setText(p.indication);
    m_status[RangeLabel]->setText(QStringLiteral("range richiesto: ") +
                                  NumberFormat::general(p.min, m_separator) + QStringLiteral(" - ") +
                                  NumberFormat::general(p.max, m_separator) + QStringLiteral(" target: ") +
                                  NumberFormat::general(p.target, m_separator));
    const std::optional<int> age = PatientLoader::completedYears(p.birthDate, m_clock.today());
    m_status[AgeLabel]->setText(age ? QString::number(*age) + QStringLiteral(" anni") : QString());
}

// ---------------------------------------------------------------------------------------
// Size, closing, log

void RilieviWindow::restoreSize()
{
    setWindowState(Qt::WindowNoState);
    resize(800, 600);
    move(screen() ? screen()->availableGeometry().topLeft() : QPoint(0, 0));
}

void RilieviWindow::setLastYearOnly(bool on)
{
    m_lastYear->setChecked(on);
}

void RilieviWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    write(QStringLiteral(">[rilievi:frm_unload] modulo rilievi chiuso"));
    QDialog::done(result);
}

void RilieviWindow::write(const QString &text) const
{
    if (m_log)
        m_log->write(text);
}
