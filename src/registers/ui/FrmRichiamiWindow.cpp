/*
 * Builds the "pazienti da richiamare" dialog and keeps its list in m_patients. refresh() reads the
 * list off the window's thread through m_task. Its result callback replaces m_patients and resets
 * the model with a cell function that reads m_patients on demand. copy() takes the model's text,
 * while savePdf() and print() render HTML from m_patients, today and the current days value.
 * openRow() passes a row's id to the opener after closing the window. done() and the destructor
 * abandon the task first, so that no late result reaches the widgets.
 */
#include "FrmRichiamiWindow.h"

#include "ArchiveReading.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "Database.h"
#include "FunctionTableModel.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RegisterWindowParts.h"
#include "WindowActions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocument>

namespace {

const QString kTitle = QStringLiteral("pazienti da richiamare");

} // namespace

// Every widget is created before the closing refresh(), because its result callback writes to
// m_model, m_count and m_grid.
FrmRichiamiWindow::FrmRichiamiWindow(Database &archive, Prompter &prompter, const Clock &clock,
                                     QChar separator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock), m_separator(separator)
{
    m_task = new BackgroundTask(this);
    QMenuBar *bar = nullptr;
    QVBoxLayout *outer =
        frameRegisterWindow(*this, "frm_richiami", QStringLiteral("Pazienti da richiamare"), &bar);
    QMenu *menu = bar->addMenu(QStringLiteral("&Opzioni"));

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("controllo scaduto o previsto entro giorni:"), this));
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("giorni"));
    // The days run from 0 to 60. With 0 the list keeps only controls due today or already past.
    m_days->setRange(0, 60);
    m_days->setToolTip(QStringLiteral("0: solo i pazienti il cui controllo è oggi o già passato"));
    top->addWidget(m_days);
    // Each button is made non-auto-default, so pressing Enter in the spin box does not click
    // whichever button has focus.
    auto button = [this, top](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    QPushButton *refreshButton = button("aggiorna", QStringLiteral("aggiorna"));
    connect(refreshButton, &QPushButton::clicked, this, &FrmRichiamiWindow::refresh);
    top->addStretch(1);
    connect(button("copia", QStringLiteral("copia")), &QPushButton::clicked, this, &FrmRichiamiWindow::copy);
    connect(button("pdf", QStringLiteral("PDF...")), &QPushButton::clicked, this,
            &FrmRichiamiWindow::savePdf);
    connect(button("stampa", QStringLiteral("stampa")), &QPushButton::clicked, this,
            &FrmRichiamiWindow::print);
    connect(button("esci", QStringLiteral("esci")), &QPushButton::clicked, this, &FrmRichiamiWindow::reject);

    // The columns come from OverduePatients::headings(). The rows stay at zero until refresh()
    // hands the model a count and a cell function.
    m_model = new FunctionTableModel(OverduePatients::headings(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("g1"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The widths are taken from the first rows: measuring thousands of cells would hold
    // the window up each time the list comes.
    m_grid->horizontalHeader()->setResizeContentsPrecision(100);
    m_grid->setToolTip(QStringLiteral("doppio clic: carica il paziente"));
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    outer->addWidget(m_grid, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("conteggio"));
    outer->addWidget(m_count);

    connect(addWindowAction(this, menu, QStringLiteral("menu_copia"), QStringLiteral("copia"),
                            QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &FrmRichiamiWindow::copy);
    connect(addWindowAction(this, menu, QStringLiteral("menu_stampa"), QStringLiteral("stampa"),
                            QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &FrmRichiamiWindow::print);
    QAction *refreshAction =
        addWindowAction(this, menu, QStringLiteral("menu_aggiorna"), QStringLiteral("aggiorna"), Qt::Key_F5);
    connect(refreshAction, &QAction::triggered, this, &FrmRichiamiWindow::refresh);
    menu->addAction(QStringLiteral("esci"), this, &FrmRichiamiWindow::reject);
    // addTaskStrip gets the task together with the controls that start a new reading: the spin
    // box, the refresh button and the F5 action.
    addTaskStrip(outer, *m_task, {m_days, refreshButton}, {refreshAction});

    resize(900, 560);
    refresh();
}

// The grids' cells read this window's lists: the views must not ask for them while the
// dialog part hides its children after this part is gone.
FrmRichiamiWindow::~FrmRichiamiWindow()
{
    // The task is abandoned before the model is emptied. The model then gets zero rows and an
    // empty cell function, so it no longer holds the lambda that indexes m_patients.
    m_task->abandon();
    m_model->reset(0, {});
}

bool FrmRichiamiWindow::busy() const
{
    return m_task->isRunning();
}

void FrmRichiamiWindow::refresh()
{
    // A refresh asked for while a reading runs is dropped, not queued: the days chosen meanwhile
    // apply only on the next refresh.
    if (busy())
        return;
    // The date and the days are copied on the GUI thread, so the worker lambda touches neither the
    // clock nor the spin box.
    const QDate today = m_clock.today();
    const int days = m_days->value();
    m_task->start(archiveReading<QList<OverduePatient>>(
        m_archive.location(),
        [today, days](Database &archive, TaskControl &control, QString *error) {
            control.phase(QStringLiteral("ricerca dei controlli scaduti"));
            return OverduePatients::list(archive, today, days, error);
        },
        [this](std::shared_ptr<QList<OverduePatient>> list, const QString &error, bool stopped) {
            // When the reading is stopped, the grid and the count keep the previous list.
            if (stopped)
                return;
            // A null list means the read failed. The doctor is told why, and the grid is then
            // emptied, so the count reads "pazienti: 0".
            if (!list)
                m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error, kTitle,
                                  PromptIcon::Critical);
            m_patients = list ? std::move(*list) : QList<OverduePatient>();
            // Cells are built only when the view asks for them. value(column) yields an empty
            // string for any column that cells() does not supply.
            m_model->reset(int(m_patients.size()), [this](int row, int column) {
                return OverduePatients::cells(m_patients.at(row), m_separator).value(column);
            });
            m_count->setText(QStringLiteral("pazienti: %1").arg(m_patients.size()));
            // The columns are measured only over the first 100 rows, the precision set in the
            // constructor.
            m_grid->resizeColumnsToContents();
        }));
}

void FrmRichiamiWindow::copy()
{
    QGuiApplication::clipboard()->setText(m_model->text());
    m_prompter.inform(QStringLiteral("elenco copiato negli appunti"), kTitle, PromptIcon::Information);
}

void FrmRichiamiWindow::savePdf()
{
    // The suggested name carries today's date as yyyyMMdd, for example richiami_yyyyMMdd.pdf.
    const std::optional<QString> chosen = m_prompter.chooseFile(
        QStringLiteral("salva in PDF"), QStringLiteral("documento PDF (*.pdf)"), true,
        QStringLiteral("richiami_%1.pdf").arg(m_clock.today().toString(QStringLiteral("yyyyMMdd"))));
    // Cancelling or choosing an empty name returns silently, and no file is written.
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // The check ignores case: "elenco" becomes "elenco.pdf", while "ELENCO.PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setTitle(kTitle);
    QTextDocument document;
    document.setHtml(OverduePatients::html(m_patients, m_clock.today(), m_days->value(), m_separator));
    document.print(&writer);
    // Success is judged only by whether the file exists after printing.
    if (!QFileInfo::exists(path))
        m_prompter.inform(QStringLiteral("Impossibile scrivere il file ") + path, kTitle,
                          PromptIcon::Warning);
}

void FrmRichiamiWindow::print()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // If the print dialog is cancelled, nothing is printed.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    document.setHtml(OverduePatients::html(m_patients, m_clock.today(), m_days->value(), m_separator));
    document.print(&printer);
}

void FrmRichiamiWindow::openRow(int row)
{
    // A row outside the list, for example -1 from an invalid index, does nothing. So does any row
    // when no opener has been set.
    if (row < 0 || row >= m_patients.size() || !m_openPatient)
        return;
    // The id is copied before accept(), which runs done() below. The opener is then called with
    // the window already closed.
    const QString id = m_patients.at(row).id;
    accept();
    m_openPatient(id);
}

void FrmRichiamiWindow::done(int result)
{
    // Abandoning the task keeps a reading still running from updating the list. The placement is
    // saved only when settings were given.
    m_task->abandon();
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
