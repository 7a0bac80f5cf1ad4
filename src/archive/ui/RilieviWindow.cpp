#include "RilieviWindow.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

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

namespace {

enum Column { NumberColumn, DateColumn, InrColumn, BeforeColumn, NewColumn, CodiceColumn };
enum Command { UpdateCommand, DeleteCommand, InfoCommand, InsertCommand, ClearCommand };
enum StatusLabel {
    NameLabel,
    IndicationLabel,
    RangeLabel,
    CoverageLabel,
    AgeLabel,
    PeriodLabel,
    InrLabel,
    DoseLabel,
    AboveMaxLabel,
    InRangeLabel,
    TimeInRangeLabel
};

const QString cr = QStringLiteral("\r\n");

} // namespace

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

    for (auto r = m_readings.crbegin(); r != m_readings.crend(); ++r) {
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

void RilieviWindow::showStatistics()
{
    const ReadingStatistics s = Readings::statistics(m_readings);
    const QString pattern = QStringLiteral("##0.##");
    auto deviation = [&](const std::optional<double> &sd) {
        // One reading has no deviation: nothing is written after "STDdev: ".
        return sd ? NumberFormat::pattern(*sd, pattern, m_separator) : QString();
    };
    m_status[InrLabel]->setText(QStringLiteral("media INR  : ") +
                                NumberFormat::pattern(s.meanInr, pattern, m_separator) +
                                QStringLiteral(" STDdev: ") + deviation(s.sdInr));
    m_status[DoseLabel]->setText(QStringLiteral("media dose : ") +
                                 NumberFormat::pattern(s.meanDose, pattern, m_separator) +
                                 QStringLiteral(" STDdev: ") + deviation(s.sdDose));
}

void RilieviWindow::showCoverage()
{
    const float min = m_patient ? m_patient->min : 0;
    const float max = m_patient ? m_patient->max : 0;
    QList<CoverageReading> readings;
    for (const Reading &r : m_readings)
        if (r.data.isValid())
            readings.append({r.data, float(r.valore)});
    const std::optional<Coverage> c = check_copertura(readings, min, max);
    if (!c) {
        m_status[CoverageLabel]->setText(QStringLiteral("copertura terap. : n.d."));
        m_status[AboveMaxLabel]->clear();
        m_status[InRangeLabel]->clear();
        m_status[PeriodLabel]->setText(QStringLiteral("intervallo: n.d."));
        m_status[TimeInRangeLabel]->setText(QStringLiteral("TTR Rosendaal: n.d."));
        return;
    }
    const double above = 100.0 * c->daysAboveMax / double(c->totalDays);
    const qsizetype count = readings.size();
    m_status[CoverageLabel]->setText(QStringLiteral("copertura  : ") + figure(c->coverage) +
                                     QStringLiteral(" %"));
    m_status[AboveMaxLabel]->setText(QStringLiteral("> inr max : ") + figure(above) + QStringLiteral(" % "));
    m_status[InRangeLabel]->setText(QStringLiteral("in range: ") + figure(double(c->coverage) - above) +
                                    QStringLiteral(" % "));
    // n readings have n - 1 intervals between them.
    m_status[PeriodLabel]->setText(QStringLiteral("rilievi: ") + QString::number(count) +
                                   QStringLiteral(" periodo: ") + QString::number(c->totalDays) +
                                   QStringLiteral(" intervallo tra rilievi: ") +
                                   figure(double(c->totalDays) / double(count - 1)));
    m_status[TimeInRangeLabel]->setText(QStringLiteral("TTR Rosendaal: ") + figure(c->timeInRange.percent) +
                                        QStringLiteral(" %"));
}

QString RilieviWindow::figure(double value) const
{
    // "##.#" writes a zero as a lone separator; the doctor reads 0.
    const QString text = NumberFormat::pattern(value, QStringLiteral("##.#"), m_separator);
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }) ? text
                                                                                        : QStringLiteral("0");
}

QString RilieviWindow::number(double value) const
{
    return Readings::numberCell(value, m_separator);
}

void RilieviWindow::drawGraph()
{
    write(QStringLiteral(">[rilievi:graph]graph avviata"));
    write(QStringLiteral(">[rilievi:graph]recupero dati da lbox5..."));
    QList<double> inr;
    for (auto r = m_readings.crbegin(); r != m_readings.crend(); ++r)
        inr.append(r->valore);
    write(QStringLiteral(">[rilievi:graph]eseguito. Valori: ") + QString::number(inr.size()));
    for (int part = 1; part <= 4; ++part)
        write(QStringLiteral(">[rilievi:graph]plot grafico: parte %1").arg(part));
    m_graph->setReadings(inr, m_patient ? m_patient->min : 0, m_patient ? m_patient->max : 0);
    write(QStringLiteral(">[rilievi:graph]plot grafico: completato"));
}

// ---------------------------------------------------------------------------------------
// Editing

void RilieviWindow::setEdited(int codice)
{
    m_editedCodice = codice;
    if (codice == 0)
        m_editedRow->clear();
    // UPDATE has nothing to save into until a row is chosen.
    m_commands[UpdateCommand]->setEnabled(codice != 0);
}

void RilieviWindow::editRow(int row)
{
    const QList<Reading> rows = shownRows();
    if (row < 0 || row >= rows.size())
        return;
    m_cues.play(1);
    const Reading &r = rows.at(row);
    m_boxes[0]->setText(r.data.toString(QStringLiteral("dd/MM/yyyy")));
    m_boxes[1]->setText(number(r.valore));
    m_boxes[2]->setText(number(r.dosePre));
    m_boxes[3]->setText(number(r.doseNew));
    setEdited(r.codice);
    m_editedRow->setText(QStringLiteral("riga n. ") + QString::number(row + 1));
}

void RilieviWindow::insertReading()
{
    submit(false);
}

void RilieviWindow::updateReading()
{
    if (m_editedCodice == 0)
        return;
    submit(true);
}

void RilieviWindow::submit(bool update)
{
    const auto checked =
        Readings::check({m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(), m_boxes[3]->text()});
    if (const auto *refusal = std::get_if<ReadingRefusal>(&checked)) {
        m_prompter.inform(refusal->message);
        focusBox(int(refusal->box));
        afterButton();
        return;
    }
    const ReadingValues &values = std::get<ReadingValues>(checked);
    QString error;
    if (update) {
        const int changed = Readings::update(m_archive.db(), m_patientId, m_editedCodice, values, &error);
        if (changed < 0) {
            reportWriteError(error);
        } else if (changed == 0) {
            // Deleted meanwhile (another workstation): nothing to save into.
            setEdited(0);
            m_prompter.inform(QStringLiteral("il rilievo non è più presente in archivio"));
        } else {
            m_changed = true;
            m_prompter.inform(QStringLiteral("la tabella dei rilievi è stata aggiornata"));
        }
    } else if (!Readings::insert(m_archive.db(), m_patientId, values, &error)) {
        reportWriteError(error);
    } else {
        m_changed = true;
        m_prompter.inform(QStringLiteral("Il nuovo rilievo è stato inserito"));
    }
    afterButton();
}

void RilieviWindow::reportWriteError(const QString &error)
{
    FailureReport::show(m_prompter, m_log, QStringLiteral("rilievi:salva"),
                        {QStringLiteral("errore archivio rilievi: ") + error, QString(), PromptButtons::Ok,
                         PromptIcon::Critical});
}

void RilieviWindow::clearBoxes()
{
    for (QLineEdit *box : m_boxes)
        box->clear();
    m_boxes[0]->setFocus();
    afterButton();
}

void RilieviWindow::deleteReading()
{
    const int row = m_grid->currentRow();
    const QList<Reading> rows = shownRows();
    if (row >= 0 && row < rows.size()) {
        const Reading r = rows.at(row);
        if (m_prompter.ask({QStringLiteral("cancellare il rilievo n. ") + QString::number(row + 1) +
                                QStringLiteral(" del ") + Readings::dateCell(r.data) + QStringLiteral("?"),
                            QStringLiteral("Modifica non reversibile su archivio"), PromptButtons::YesNo,
                            PromptIcon::Question}) == PromptAnswer::Yes) {
            QString error;
            const int deleted = Readings::remove(m_archive.db(), m_patientId, r.codice, &error);
            if (deleted < 0)
                reportWriteError(error);
            if (deleted > 0) {
                m_changed = true;
                if (r.codice == m_editedCodice)
                    setEdited(0);
            }
        }
    }
    afterButton();
}

void RilieviWindow::showInfo()
{
    m_prompter.inform(
        QStringLiteral("Questo riquadro offre la possibilità di modificare o eliminare i RILIEVI listati ") +
        QStringLiteral("nella griglia. Non è possibile aggiungerne di nuovi, funzione riservata al modulo ") +
        QStringLiteral("principale. Per attivare la funzione di editing occorre eseguire un doppio click "
                       "sulla riga ") +
        QStringLiteral("desiderata nella griglia sopra. Quindi, eseguite le modifiche, premere [salva]") +
        QStringLiteral("Per l'eliminazione verrà richiesta una conferma."));
    afterButton();
}

void RilieviWindow::afterButton()
{
    fillList();
}

void RilieviWindow::focusBox(int box)
{
    m_boxes[box]->setFocus();
    m_boxes[box]->selectAll();
}

void RilieviWindow::chooseDate()
{
    const QDate initial = Readings::parseDate(m_boxes[0]->text()).value_or(m_clock.today());
    if (const std::optional<QDate> chosen = m_prompter.chooseDate(initial))
        m_boxes[0]->setText(chosen->toString(QStringLiteral("dd/MM/yyyy")));
}

// ---------------------------------------------------------------------------------------
// Keys

bool RilieviWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyPress = event->type() == QEvent::KeyPress;
    auto *key =
        keyPress || event->type() == QEvent::ShortcutOverride ? static_cast<QKeyEvent *>(event) : nullptr;
    const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (watched == m_grid && key) {
        // On the list, Ctrl+C copies the whole list, not the cell under the cursor.
        if (key->matches(QKeySequence::Copy) || (enter && keyPress) || (key->key() == Qt::Key_Delete)) {
            if (!keyPress) {
                event->accept();
                return true;
            }
            if (key->matches(QKeySequence::Copy))
                copyGrid();
            else if (enter)
                editRow(m_grid->currentRow());
            else
                deleteReading();
            return true;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (watched != m_boxes[i])
            continue;
        if (i == 0 && event->type() == QEvent::MouseButtonDblClick) {
            chooseDate();
            return true;
        }
        if (!keyPress)
            break;
        if (enter) {
            m_cues.play(1);
            if (i < 3)
                m_boxes[i + 1]->setFocus();
            else
                m_commands[InsertCommand]->setFocus();
            return true;
        }
        if (i > 0 && numberKey(m_boxes[i], key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool RilieviWindow::numberKey(QLineEdit *box, QKeyEvent *key)
{
    if (key->text() != QLatin1String(".") && key->text() != QLatin1String(","))
        return false;
    // A typed point or comma becomes the user's separator; a second one is refused.
    QString rest = box->text();
    if (box->hasSelectedText())
        rest.remove(box->selectionStart(), box->selectedText().size());
    if (rest.contains(m_separator)) {
        m_cues.play(3);
        return true;
    }
    box->insert(QString(m_separator));
    return true;
}

// ---------------------------------------------------------------------------------------
// Copy, print, report

void RilieviWindow::copyGrid()
{
    QGuiApplication::clipboard()->setText(Readings::gridText(shownRows(), m_separator));
    m_prompter.inform(QStringLiteral("il contenuto della griglia rilievi è disponibile negli appunti") + cr +
                      QStringLiteral("aprire l'applicazione di destinazione ed incollare"));
}

QString RilieviWindow::printerName() const
{
    if (!m_printerName.isEmpty())
        return m_printerName;
    return QPrinterInfo::defaultPrinterName();
}

QPrinter *RilieviWindow::printer()
{
    if (m_printerProvider)
        return m_printerProvider();
    m_defaultPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printerName().isEmpty())
        m_defaultPrinter->setPrinterName(printerName());
    return m_defaultPrinter.get();
}

QStringList RilieviWindow::patientLines() const
{
    QString first;
    if (m_patient) {
        const bool woman = m_patient->sex.trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
        const std::optional<int> age = PatientLoader::completedYears(m_patient->birthDate, m_clock.today());
        first = (woman ? QStringLiteral(" Sig.ra ") : QStringLiteral(" Sig. ")) + m_patient->completo +
                (woman ? QStringLiteral("  nata il  ") : QStringLiteral("  nato il  ")) +
                m_patient->birthDate.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   anni  ") +
                (age ? QString::number(*age) : QString());
    }
    return {first, QString(),
            QStringLiteral("problema: [") + (m_patient ? m_patient->indication : QString()) +
                QStringLiteral("]"),
            m_status[RangeLabel]->text(),
            m_status[PeriodLabel]->text() + QStringLiteral(" con una ") + m_status[CoverageLabel]->text()};
}

void RilieviWindow::printText()
{
    const QString name = m_patient ? m_patient->completo : QString();
    if (m_prompter.ask({QStringLiteral("Stampare la scheda di ") + name +
                            QStringLiteral(" e i rilievi relativi su ") + printerName() + QStringLiteral("?"),
                        QString(), PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    // The card lists every reading of the patient by date, whatever the list shows.
    QList<Reading> all = Readings::forPatient(m_archive.db(), m_patientId);
    std::reverse(all.begin(), all.end());
    if (!RilieviPrinting::printCard(*target, patientLines(), all, m_separator))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::printGraph()
{
    const QString name = m_patient ? m_patient->completo : QString();
    if (m_prompter.ask({QStringLiteral("Stampare grafico rilievi di ") + name + QStringLiteral(" su ") +
                            printerName() + QStringLiteral("?"),
                        QString(), PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    if (!RilieviPrinting::printGraph(*target, m_graph->graph(), m_graph->font(), m_separator, patientLines()))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::printWindow()
{
    if (m_prompter.ask({QStringLiteral("Stampo la finestra corrente?"),
                        QStringLiteral("Conferma stampa su ") + printerName(), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    QPrinter *target = printer();
    if (!target)
        return;
    if (!RilieviPrinting::printWindow(*target, *this))
        m_prompter.inform(QStringLiteral("problemi con la stampante..."), QString(), PromptIcon::Critical);
}

void RilieviWindow::showReport()
{
    const int row = m_grid->currentRow();
    const QList<Reading> rows = shownRows();
    if (row < 0 || row >= rows.size())
        return;
    const int codice = rows.at(row).codice;
    const std::optional<QString> stored = Readings::storedReport(m_archive.db(), codice);
    if (!stored)
        return; // deleted meanwhile
    if (m_reportOpener) {
        m_reportOpener(codice, *stored);
        return;
    }
    auto *viewer = new RilieviReportViewer(*stored, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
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
