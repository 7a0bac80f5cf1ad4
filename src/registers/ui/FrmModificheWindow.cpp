/*
 * Computes, for a chosen period, how the proposed doses were overridden and shows the summary
 * lines above a per-patient grid, with copying and spreadsheet export. The constructor lays out
 * two date boxes, the buttons and an options menu. esegui checks the period and starts the
 * background computation; its callback stores the OverrideSummary in m_summary and points the
 * grid's cell function at it, so the grid reads the summary on demand. copia and esporta both
 * build their rows through exportCells from the date boxes as they read at that moment, m_summary
 * and the grid, so they carry the last completed run. The destructor empties the grid before the
 * summary it reads is destroyed.
 */
#include "FrmModificheWindow.h"

#include "ArchiveReading.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "Database.h"
#include "FunctionTableModel.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RegisterWindowParts.h"
#include "WindowActions.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

namespace {

// The title of every prompt this window shows.
const QString kTitle = QStringLiteral("modifiche alla dose proposta");

} // namespace

FrmModificheWindow::FrmModificheWindow(Database &archive, Prompter &prompter, const Clock &clock,
                                       QChar separator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock), m_separator(separator)
{
    m_task = new BackgroundTask(this);
    // frameRegisterWindow fills bar through the pointer passed last; the options menu is added to
    // it.
    QMenuBar *bar = nullptr;
    QVBoxLayout *outer =
        frameRegisterWindow(*this, "frm_modifiche", QStringLiteral("Modifiche alla dose proposta"), &bar);
    QMenu *menu = bar->addMenu(QStringLiteral("&Opzioni"));

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    const QDate today = m_clock.today();
    // Adds a caption and a date box to the top row and returns the box.
    auto dateBox = [this, top](const char *name, const QString &caption, const QDate &date) {
        top->addWidget(new QLabel(caption, this));
        QDateEdit *edit = periodDateBox(this, name, date);
        top->addWidget(edit);
        return edit;
    };
    // The default period runs from one year before today up to today.
    m_from = dateBox("dT1", QStringLiteral("inizio periodo"), today.addYears(-1));
    m_to = dateBox("dT2", QStringLiteral("fine periodo"), today);
    // autoDefault is off so that Enter in a date box does not press one of these buttons.
    auto button = [this, top](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    QPushButton *run = button("Command4", QStringLiteral("ESEGUI"));
    connect(run, &QPushButton::clicked, this, &FrmModificheWindow::esegui);
    top->addStretch(1);
    QPushButton *copy = button("Command2", QStringLiteral("copia negli appunti"));
    connect(copy, &QPushButton::clicked, this, &FrmModificheWindow::copia);
    QPushButton *exportButton = button("Command1", QStringLiteral("Esporta su Excel"));
    connect(exportButton, &QPushButton::clicked, this, &FrmModificheWindow::esporta);
    // The exit button is not kept: nothing else refers to it.
    connect(button("Command3", QStringLiteral("Esci")), &QPushButton::clicked, this,
            &FrmModificheWindow::reject);

    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("riepilogo"));
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_figures->setToolTip(
        QStringLiteral("una modifica è una correzione della variazione proposta nella finestra di "
                       "conferma o una settimana impostata a mano; il controllo successivo è il "
                       "rilievo seguente del paziente, anche dopo la fine del periodo"));
    outer->addWidget(m_figures);
    // The columns come from DoseOverrides::headings; rows arrive only when a run completes and
    // resets the model.
    m_model = new FunctionTableModel(DoseOverrides::headings(), this);
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("g1"));
    grid->setModel(m_model);
    grid->verticalHeader()->hide();
    // The grid is read-only and selects whole rows.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setMinimumSectionSize(80);
    outer->addWidget(grid, 1);

    // Ctrl+C and the button both call copia.
    QAction *copyAction =
        addWindowAction(this, menu, QStringLiteral("copia"), QStringLiteral("Copia negli appunti"),
                        QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyAction, &QAction::triggered, this, &FrmModificheWindow::copia);
    QAction *saveAction =
        addWindowAction(this, menu, QStringLiteral("salva_excel"), QStringLiteral("salva come file Excel"),
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveAction, &QAction::triggered, this, &FrmModificheWindow::esporta);
    menu->addAction(QStringLiteral("Esci"), this, &FrmModificheWindow::reject);
    // The date boxes, buttons and menu actions tied to the running task; the exit button and the
    // menu's Esci are not listed.
    addTaskStrip(outer, *m_task, {m_from, m_to, run, copy, exportButton}, {copyAction, saveAction});
    resize(900, 600);
}

// The grids' cells read this window's lists: the views must not ask for them while the
// dialog part hides its children after this part is gone.
FrmModificheWindow::~FrmModificheWindow()
{
    // Drops the running computation before the members its callback writes are destroyed.
    m_task->abandon();
    m_model->reset(0, {});
}

bool FrmModificheWindow::busy() const
{
    return m_task->isRunning();
}

void FrmModificheWindow::esegui()
{
    // A run already in progress is left to finish; a second press is ignored rather than
    // restarting it.
    if (busy())
        return;
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // A period of a single day is allowed; only a start after the end is refused, and nothing
    // starts.
    if (from > to) {
        m_prompter.inform(QStringLiteral("la data di inizio periodo è successiva a quella di fine periodo"),
                          kTitle, PromptIcon::Warning);
        return;
    }
    m_task->start(archiveReading<OverrideSummary>(
        m_archive.location(),
        [from, to](Database &archive, TaskControl &control, QString *error) {
            control.phase(QStringLiteral("lettura dei rilievi"));
            // compute gets a progress callback that passes each count to control.goOn and returns
            // its answer.
            return DoseOverrides::compute(archive, from, to, error,
                                          [&control](qint64 done) { return control.goOn(done); });
        },
        [this](std::shared_ptr<OverrideSummary> summary, const QString &error, bool stopped) {
            // An abandoned run leaves the summary and the grid as they were.
            if (stopped)
                return;
            // A failed reading keeps the previous summary and grid and shows the error.
            if (!summary) {
                m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error, kTitle,
                                  PromptIcon::Critical);
                return;
            }
            // Stored before the reset, because the cell function below reads m_summary by row.
            m_summary = std::move(*summary);
            m_figures->setText(DoseOverrides::summaryLines(m_summary, m_separator).join(QLatin1Char('\n')));
            // Each call builds the whole row's cells and picks one column; value gives an empty
            // string for a column past the row's end.
            m_model->reset(int(m_summary.patients.size()), [this](int row, int column) {
                return DoseOverrides::cells(m_summary.patients.at(row), m_separator).value(column);
            });
        }));
}

QList<QStringList> FrmModificheWindow::exportCells() const
{
    QList<QStringList> cells;
    // The heading uses the date boxes as they read now.
    const QString period = QStringLiteral("Modifiche alla dose proposta dal %1 al %2")
                               .arg(m_from->date().toString(QStringLiteral("dd/MM/yyyy")),
                                    m_to->date().toString(QStringLiteral("dd/MM/yyyy")));
    // Row order: the heading, one row per summary line, a blank row, then the grid's cells; with
    // two summary lines the grid starts at the fifth row.
    cells << QStringList{period};
    for (const QString &line : DoseOverrides::summaryLines(m_summary, m_separator))
        cells << QStringList{line};
    cells << QStringList{};
    cells << m_model->cells();
    return cells;
}

void FrmModificheWindow::copia()
{
    QString text;
    for (const QStringList &row : exportCells())
        text += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
    m_prompter.inform(QStringLiteral("contenuto della griglia copiato negli appunti"), kTitle,
                      PromptIcon::Information);
}

void FrmModificheWindow::esporta()
{
    const std::optional<QString> chosen =
        m_prompter.chooseFile(QStringLiteral("salva come file Excel"),
                              QStringLiteral("file .xlsx (foglio di Microsoft Excel) (*.xlsx)"), true,
                              QStringLiteral("modifiche_dose.xlsx"));
    // A cancelled dialog and an empty name both end as "operazione annullata".
    if (!chosen || chosen->isEmpty()) {
        m_prompter.inform(QStringLiteral("operazione annullata"), kTitle, PromptIcon::Warning);
        return;
    }
    QString path = *chosen;
    // The extension is added unless already present in any case: "dati" becomes "dati.xlsx",
    // "DATI.XLSX" stays.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    // The workbook is written on the window's thread, unlike the reading; error receives the
    // reason on failure.
    if (!XlsxSheet::write(path, exportCells(), QStringLiteral("modifiche"), &error)) {
        m_prompter.inform(QStringLiteral("operazione annullata\n") + error, kTitle, PromptIcon::Warning);
        return;
    }
    m_prompter.inform(QStringLiteral("I dati sono stati esportati in ") + path, kTitle,
                      PromptIcon::Information);
}

void FrmModificheWindow::done(int result)
{
    // Abandoned before closing, so a late result does not update a closed window.
    m_task->abandon();
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
