/*
 * Builds the therapy-statistics dialog for a chosen period. esegui() checks the dates and empties
 * the grid. It then computes the rows off the window's thread through m_task, reporting progress,
 * and puts them into StatisticsModel. showSummary() derives the practice's figures and the TTR
 * histogram from the model's rows each time they change. copia() and esporta() build text or cells
 * from the same rows, the doctor and today, with or without the legend. esporta() either writes a
 * time-stamped workbook into the data folder and opens it, or writes a file the doctor chooses.
 * done() abandons any reading and saves the placement.
 */
#include "FrmStatWindow.h"

#include "ArchiveReading.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "Database.h"
#include "FilePermissions.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "NumberFormat.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RegisterWindowParts.h"
#include "StatisticsModel.h"
#include "TtrHistogram.h"
#include "WindowActions.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

namespace {

const QString kCancelled = QStringLiteral("operazione annullata");

} // namespace

FrmStatWindow::FrmStatWindow(Database &archive, Prompter &prompter, const Clock &clock, const QString &doctor,
                             QChar separator, const QString &dataFolder, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock), m_doctor(doctor),
      m_separator(separator), m_dataFolder(dataFolder)
{
    // By default m_open hands the written file to the desktop's handler for local files.
    m_open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    m_task = new BackgroundTask(this);

    QMenuBar *bar = nullptr;
    QVBoxLayout *outer =
        frameRegisterWindow(*this, "frm_stat", QStringLiteral("Statistiche della terapia"), &bar);
    QMenu *menu = bar->addMenu(QStringLiteral("&Opzioni"));

    // The period and the commands.
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    const QDate today = m_clock.today();
    auto dateBox = [this, top](const char *name, const QString &caption, const QDate &date) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        QDateEdit *edit = periodDateBox(this, name, date);
        column->addWidget(edit);
        top->addLayout(column);
        return edit;
    };
    // The default period runs from 1 January of the current year to today.
    m_from = dateBox("dT1", QStringLiteral("inizio periodo"), QDate(today.year(), 1, 1));
    m_to = dateBox("dT2", QStringLiteral("fine periodo"), today);
    auto button = [this, top](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        top->addWidget(b, 0, Qt::AlignBottom);
        return b;
    };
    QPushButton *run = button("Command4", QStringLiteral("ESEGUI "));
    QPushButton *copy = button("Command2", QStringLiteral("copia negli appunti"));
    QPushButton *exportButton = button("Command1", QStringLiteral("Esporta su Excel"));
    auto *checks = new QVBoxLayout;
    m_openExcel = new QCheckBox(QStringLiteral("apri Excel"), this);
    m_openExcel->setObjectName(QStringLiteral("Check1"));
    // The box starts checked, so the Esporta button opens the sheet unless the doctor unchecks it.
    m_openExcel->setChecked(true);
    m_openExcel->setToolTip(QStringLiteral("apre il foglio con il programma del desktop; altrimenti lo salva "
                                           "in un file scelto"));
    m_legend = new QCheckBox(QStringLiteral("includi legenda"), this);
    m_legend->setObjectName(QStringLiteral("Check2"));
    // The tooltip shows the legend lines one per line, then a blank line, then the note on other
    // events.
    m_legend->setToolTip(TherapyStatistics::legendLines().join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
                         TherapyStatistics::otherEventsNote());
    checks->addWidget(m_openExcel);
    checks->addWidget(m_legend);
    top->addLayout(checks);
    top->addStretch(1);
    QPushButton *exit = button("Command3", QStringLiteral("Esci"));
    connect(run, &QPushButton::clicked, this, &FrmStatWindow::esegui);
    connect(copy, &QPushButton::clicked, this, &FrmStatWindow::copia);
    connect(exportButton, &QPushButton::clicked, this, &FrmStatWindow::esporta);
    connect(exit, &QPushButton::clicked, this, &FrmStatWindow::reject);

    // The practice's figures, with the histogram of the time in range.
    auto *figures = new QGroupBox(QStringLiteral("figure dell'ambulatorio nel periodo"), this);
    auto *figuresLayout = new QHBoxLayout(figures);
    m_summary = new QLabel(figures);
    m_summary->setObjectName(QStringLiteral("riepilogo"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    figuresLayout->addWidget(m_summary, 1);
    m_histogram = new TtrHistogram(figures);
    figuresLayout->addWidget(m_histogram, 1);
    outer->addWidget(figures);

    m_model = new StatisticsModel(m_separator, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("g1"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    // Each row is one font height plus 4 pixels tall.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // The first column narrow, START to COP wider than the others.
    const int unit = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, c == 0 ? unit * 6 : (c >= 4 && c <= 10 ? unit * 11 : unit * 7));
    outer->addWidget(m_grid, 1);

    addWindowAction(this, menu, QStringLiteral("copia"), QStringLiteral("Copia negli appunti"),
                    QKeySequence(Qt::CTRL | Qt::Key_C));
    // The copy action is fetched back with findChild, by the object name given to addWindowAction.
    connect(findChild<QAction *>(QStringLiteral("copia")), &QAction::triggered, this, &FrmStatWindow::copia);
    QAction *show = addWindowAction(this, menu, QStringLiteral("esporta_excel"),
                                    QStringLiteral("esporta in Excel"), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+E forces the "apri Excel" box on before exporting. Ctrl+S below forces it off. Either
    // way the box stays in its new state afterwards.
    connect(show, &QAction::triggered, this, [this] {
        m_openExcel->setChecked(true);
        esporta();
    });
    QAction *save =
        addWindowAction(this, menu, QStringLiteral("salva_excel"), QStringLiteral("salva come file Excel"),
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] {
        m_openExcel->setChecked(false);
        esporta();
    });
    QAction *help = addWindowAction(this, menu, QStringLiteral("guida"), QStringLiteral("guida"), Qt::Key_F1);
    connect(help, &QAction::triggered, this, &FrmStatWindow::openHelp);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Esci"), this, &FrmStatWindow::reject);
    // The dates, the commands and the grid wait while the statistics are read.
    addTaskStrip(outer, *m_task, {m_from, m_to, run, copy, exportButton},
                 {findChild<QAction *>(QStringLiteral("copia")), show, save});

    // The summary is first computed from the still empty model, so the figures appear before any
    // run.
    showSummary();
    resize(1100, 680);
}

const QList<StatisticsRow> &FrmStatWindow::rows() const
{
    return m_model->rows();
}

bool FrmStatWindow::busy() const
{
    return m_task->isRunning();
}

void FrmStatWindow::esegui()
{
    // A run asked for while one is reading is ignored.
    if (busy())
        return;
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // Only an inverted period is refused. Equal start and end dates are accepted.
    if (from > to) {
        m_prompter.inform(QStringLiteral("la data di inizio periodo è successiva a quella di fine periodo"),
                          QStringLiteral("statistiche"), PromptIcon::Warning);
        return;
    }
    // The grid and the summary are emptied before the read starts, so a stopped or failed read
    // leaves them empty rather than showing the previous period.
    m_model->setRows({});
    showSummary();
    // A large archive takes seconds: read on a connection of its own, with the doctor
    // seeing how far it has gone.
    const QDate today = m_clock.today();
    m_task->start(archiveReading<QList<StatisticsRow>>(
        m_archive.location(),
        [from, to, today](Database &archive, TaskControl &control, QString *error) {
            const QString text = QStringLiteral("lettura dei rilievi dell'archivio");
            control.phase(text);
            return TherapyStatistics::compute(
                archive, from, to, today,
                [&control, &text](qint64 done, qint64 total) { return control.goOn(done, total, text); },
                error);
        },
        [this](std::shared_ptr<QList<StatisticsRow>> rows, const QString &error, bool stopped) {
            // A stopped read leaves the grid as esegui emptied it.
            if (stopped)
                return;
            if (!rows) {
                m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error,
                                  QStringLiteral("statistiche"), PromptIcon::Critical);
                return;
            }
            m_model->setRows(std::move(*rows));
            showSummary();
        }));
}

void FrmStatWindow::showSummary()
{
    // Every figure shown comes from the rows currently in the model.
    const PracticeSummary s = TherapyStatistics::summary(m_model->rows());
    // Percentages are formatted with the pattern "##0.0" and the window's separator, then " %" is
    // appended.
    auto percent = [this](double v) -> QString {
        return NumberFormat::pattern(v, QStringLiteral("##0.0"), m_separator) + QStringLiteral(" %");
    };
    QString text =
        QStringLiteral("pazienti attivi: %1\nrilievi nel periodo: %2\n").arg(s.patients).arg(s.readings);
    // The mean TTR is optional. When it is missing, only "n.d." is written and the two shares are
    // left out.
    if (s.meanTtr) {
        text += QStringLiteral("TTR medio (Rosendaal): ") + percent(*s.meanTtr) + QLatin1Char('\n') +
                QStringLiteral("pazienti con TTR ≥ 60 %: ") + percent(s.shareAtLeast60) + QLatin1Char('\n') +
                QStringLiteral("pazienti con TTR ≥ 70 %: ") + percent(s.shareAtLeast70) + QLatin1Char('\n') +
                QStringLiteral("(su %1 pazienti con almeno due rilievi in giorni diversi nel periodo)")
                    .arg(s.patientsWithTtr);
    } else {
        text += QStringLiteral("TTR medio (Rosendaal): n.d.");
    }
    m_summary->setText(text);
    m_histogram->setCounts(s.histogram);
}

QString FrmStatWindow::gridText() const
{
    // The legend is included according to the box's state at the moment of the call.
    return TherapyStatistics::gridText(m_model->rows(), m_doctor, m_clock.today(), m_legend->isChecked(),
                                       m_separator);
}

void FrmStatWindow::copia()
{
    QGuiApplication::clipboard()->setText(gridText());
    m_prompter.inform(QStringLiteral("contenuto della griglia copiato negli appunti"),
                      QStringLiteral("statistiche"), PromptIcon::Information);
}

void FrmStatWindow::esporta()
{
    // The grid text goes to the clipboard in both branches, even when the export is cancelled
    // afterwards.
    QGuiApplication::clipboard()->setText(gridText());
    const QList<QStringList> cells = TherapyStatistics::gridCells(m_model->rows(), m_doctor, m_clock.today(),
                                                                  m_legend->isChecked(), m_separator);
    QString error;
    if (m_openExcel->isChecked()) {
        // Shown at once: a workbook of its own in the data folder, opened by the desktop's
        // spreadsheet program.
        const QString folder = m_dataFolder + QStringLiteral("/esportazioni");
        // The name carries the time down to the second, so exports made in different seconds do
        // not replace one another.
        const QString path = folder + QStringLiteral("/rapporto_tao_%1.xlsx")
                                          .arg(m_clock.now().toString(QStringLiteral("yyyyMMdd_HHmmss")));
        // If either the folder or the workbook cannot be made, only "operazione annullata" is
        // shown, without the write error.
        if (!FilePermissions::makePrivateFolder(folder) ||
            !XlsxSheet::write(path, cells, QStringLiteral("rapporto_tao"), &error)) {
            m_prompter.inform(kCancelled, QStringLiteral("statistiche"), PromptIcon::Warning);
            return;
        }
        // m_lastExport is set only after a successful write.
        FilePermissions::settleWrittenFile(path, m_dataFolder);
        m_lastExport = path;
        // In this branch the file is opened and no message is shown.
        m_open(path);
        return;
    }
    // The suggested file is rapporto_tao.xlsx in the data folder.
    const std::optional<QString> chosen =
        m_prompter.chooseFile(QStringLiteral("salva come file Excel"),
                              QStringLiteral("file .xlsx (foglio di Microsoft Excel) (*.xlsx)"), true,
                              QDir(m_dataFolder).filePath(QStringLiteral("rapporto_tao.xlsx")));
    // A cancelled choice is reported to the doctor, not ignored.
    if (!chosen || chosen->isEmpty()) {
        m_prompter.inform(kCancelled, QStringLiteral("statistiche"), PromptIcon::Warning);
        return;
    }
    QString path = *chosen;
    // The check ignores case: "dati" becomes "dati.xlsx", while "DATI.XLSX" is kept as it is.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    // Here the write error follows the cancellation notice on a new line.
    if (!XlsxSheet::write(path, cells, QStringLiteral("rapporto_tao"), &error)) {
        m_prompter.inform(kCancelled + QStringLiteral("\n") + error, QStringLiteral("statistiche"),
                          PromptIcon::Warning);
        return;
    }
    FilePermissions::settleWrittenFile(path, m_dataFolder);
    m_lastExport = path;
    m_prompter.inform(QStringLiteral("I dati sono stati esportati in ") + path, QStringLiteral("statistiche"),
                      PromptIcon::Information);
}

void FrmStatWindow::openHelp()
{
    openHelpDocument(this, QString::fromLatin1(HelpDocuments::Statistics), &m_prompter);
}

void FrmStatWindow::done(int result)
{
    // The task is abandoned before the dialog closes, so a late result does not fill the grid. The
    // placement is saved only when settings were given.
    m_task->abandon();
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
