/*
 * Builds the centre report for a period. On opening it reads every patient and the codes of the
 * period's readings into two grids; "Crea Report" writes the report document to a file, copies it
 * to the clipboard and opens it. All archive work goes through the single m_task in the
 * background, and each callback checks stopped first before updating the grids or prompting.
 * creaReport chains two steps: loadReadings reloads the readings and, once they are shown,
 * askAndBuild asks its questions and starts the report task. m_patientNumber refers to the
 * caller's counter and moves forward only after a report is fully written; the export menu writes
 * either grid to a workbook and the clipboard.
 */
#include "FrmParmaWindow.h"

#include "ArchiveReading.h"
#include "BackgroundTask.h"
#include "CentreReadingsModel.h"
#include "Clock.h"
#include "Database.h"
#include "FilePermissions.h"
#include "FunctionTableModel.h"
#include "NumberFormat.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "RegisterWindowParts.h"
#include "WindowActions.h"
#include "XlsxSheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTableView>
#include <QUrl>

namespace {

const QString kTitle = QStringLiteral("Generazione Report");
// Line breaks used inside the prompt texts.
const QString kCrLf = QStringLiteral("\r\n");

// Always the Italian long format, whatever the system locale.
QString longDate(const QDate &date)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::LongFormat);
}

// Builds a read-only grid with whole-row selection and rows sized to the font.
QTableView *grid(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->verticalHeader()->hide();
    // The font's height plus 4 pixels keeps the rows compact.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

// patientNumber is a reference: the caller's variable must outlive the window, which writes it
// after each report.
FrmParmaWindow::FrmParmaWindow(Database &archive, Prompter &prompter, const Clock &clock, int &patientNumber,
                               const QString &outputFolder, QChar separator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock),
      m_patientNumber(patientNumber), m_outputFolder(outputFolder), m_separator(separator)
{
    m_open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The task is a child of the dialog; the destructor abandons it before Qt deletes it.
    m_task = new BackgroundTask(this);
    // The three boxes turn yellow while they have the focus.
    setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: yellow; }"));

    QMenuBar *bar = nullptr;
    QVBoxLayout *outer = frameRegisterWindow(*this, "frmParma", QStringLiteral("Report FCSA"), &bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QAction *create =
        addWindowAction(this, file, QStringLiteral("crea_report"), QStringLiteral("Crea Report"), Qt::Key_F5);
    connect(create, &QAction::triggered, this, &FrmParmaWindow::creaReport);
    QAction *load = addWindowAction(this, file, QStringLiteral("carica_rilievi"),
                                    QStringLiteral("Carica Rilievi"), Qt::Key_F4);
    connect(load, &QAction::triggered, this, &FrmParmaWindow::caricaRilievi);
    QAction *saveIn =
        addWindowAction(this, file, QStringLiteral("salva_in"), QStringLiteral("salva report in..."));
    connect(saveIn, &QAction::triggered, this, &FrmParmaWindow::chooseReportFile);
    file->addSeparator();
    file->addAction(QStringLiteral("Chiudi"), this, &FrmParmaWindow::reject);
    QMenu *exports = bar->addMenu(QStringLiteral("Esporta"));
    QAction *exportPatients = addWindowAction(this, exports, QStringLiteral("griglia_pazienti"),
                                              QStringLiteral("Griglia Pazienti"));
    // Both export actions share esportaGriglia; the flag picks the patients or the readings grid.
    connect(exportPatients, &QAction::triggered, this, [this] { esportaGriglia(true); });
    QAction *exportReadings =
        addWindowAction(this, exports, QStringLiteral("griglia_rilievi"), QStringLiteral("Griglia Rilievi"));
    connect(exportReadings, &QAction::triggered, this, [this] { esportaGriglia(false); });
    QMenu *view = bar->addMenu(QStringLiteral("Finestra"));
    connect(addWindowAction(this, view, QStringLiteral("ripristina"), QStringLiteral("Ripristina"),
                            QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, [this] {
                // Leaves the maximized or minimized state first; the size and position below apply
                // to the normal window.
                showNormal();
                resize(1000, 640);
                // The top-left corner of the screen's available area, or the origin if the window
                // has no screen.
                move(screen() ? screen()->availableGeometry().topLeft() : QPoint());
            });

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    auto *form = new QFormLayout;
    top->addLayout(form);
    // The default period is the whole previous calendar year: from 1 January to 31 December of the
    // year before today's.
    const int lastYear = m_clock.today().year() - 1;
    m_from = periodDateBox(this, "dT1", QDate(lastYear, 1, 1));
    m_to = periodDateBox(this, "dT2", QDate(lastYear, 12, 31));
    form->addRow(QStringLiteral("data inizio REPORT"), m_from);
    form->addRow(QStringLiteral("data fine REPORT"), m_to);
    auto *form2 = new QFormLayout;
    top->addLayout(form2);
    // The maximum lengths (15, 10 and 20 characters) cap what the report receives from each box.
    auto box = [this](const char *name, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        return edit;
    };
    m_centre = box("Text3", 15);
    m_number = box("Text1", 10);
    m_software = box("Text2", 20);
    form2->addRow(QStringLiteral("nome struttura"), m_centre);
    form2->addRow(QStringLiteral("numero centro"), m_number);
    form2->addRow(QStringLiteral("software"), m_software);
    auto *buttons = new QVBoxLayout;
    auto *run = new QPushButton(QStringLiteral("ESEGUI"), this);
    run->setObjectName(QStringLiteral("Command1"));
    auto *exit = new QPushButton(QStringLiteral("ESCI"), this);
    exit->setObjectName(QStringLiteral("Command2"));
    for (QPushButton *b : {run, exit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    top->addStretch(1);
    connect(run, &QPushButton::clicked, this, &FrmParmaWindow::creaReport);
    connect(exit, &QPushButton::clicked, this, &FrmParmaWindow::reject);

    auto *grids = new QHBoxLayout;
    outer->addLayout(grids, 1);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    grids->addLayout(left, 1);
    grids->addLayout(right, 1);
    m_patientsLabel = new QLabel(this);
    m_patientsLabel->setObjectName(QStringLiteral("Label_pazienti"));
    m_readingsLabel = new QLabel(this);
    m_readingsLabel->setObjectName(QStringLiteral("Label_rilievi"));
    m_patients = new FunctionTableModel({QStringLiteral("n"), QStringLiteral("cognome"),
                                         QStringLiteral("nome"), QStringLiteral("peso"),
                                         QStringLiteral("altezza"), QStringLiteral("diagnosi")},
                                        this);
    // The readings model is given the archive and the separator now and receives its codes through
    // setReadings.
    m_readings = new CentreReadingsModel(m_archive, m_separator, this);
    left->addWidget(new QLabel(QStringLiteral("Lista pazienti"), this));
    left->addWidget(grid(this, "dG1", m_patients), 1);
    left->addWidget(m_patientsLabel);
    right->addWidget(new QLabel(QStringLiteral("Lista Rilievi"), this));
    right->addWidget(grid(this, "dG2", m_readings), 1);
    right->addWidget(m_readingsLabel);
    // The dates and the commands wait while the lists or a report are read or written.
    addTaskStrip(outer, *m_task, {m_from, m_to, run}, {create, load, saveIn, exportPatients, exportReadings});

    // Prefilled from the build's version macro; the box stays editable.
    m_software->setText(QStringLiteral("Velk") + QStringLiteral(VELK_VERSION));
    resize(1000, 640);
    // Starts the opening reading with the default period as soon as the window is built.
    open();
}

// The grids' cells read this window's lists: the views must not ask for them while the
// dialog part hides its children after this part is gone.
FrmParmaWindow::~FrmParmaWindow()
{
    m_task->abandon();
    m_patients->reset(0, {});
    // The readings model drops its codes too, for the same reason as the patients' grid.
    m_readings->clear();
}

bool FrmParmaWindow::busy() const
{
    return m_task->isRunning();
}

namespace {

// What the window reads when it opens: every patient, and the numbers of the period's
// readings.
struct OpeningLists {
    QList<CentrePatientLine> patients;
    QList<int> codes;
    // Distinguishes a patients failure (result with this flag false) from a readings failure (no
    // result); the callback treats both the same.
    bool patientsRead = false;
};

// The report written: the document for the clipboard, the file and the next number.
struct WrittenReport {
    QString document;
    QString path;
    int nextNumber = 0;
    QString writeError; ///< the file could not be written: nothing else counts
};

} // namespace

void FrmParmaWindow::open()
{
    // The dates are read here, on the window's thread, before the work starts.
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    m_task->start(archiveReading<OpeningLists>(
        m_archive.location(),
        [from, to](Database &archive, TaskControl &control, QString *error) -> std::optional<OpeningLists> {
            OpeningLists lists;
            control.phase(QStringLiteral("lettura dei pazienti"));
            std::optional<QList<CentrePatientLine>> patients = CentreReport::patients(archive, error);
            // Returns the empty lists with patientsRead false instead of nullopt.
            if (!patients)
                return lists;
            lists.patients = std::move(*patients);
            lists.patientsRead = true;
            control.phase(QStringLiteral("lettura dei rilievi del periodo"));
            std::optional<QList<int>> codes = CentreReport::readingCodes(
                archive, from, to, error, [&control](qint64 done) { return control.goOn(done); });
            if (!codes)
                return std::nullopt;
            lists.codes = std::move(*codes);
            return lists;
        },
        [this, from, to](std::shared_ptr<OpeningLists> lists, const QString &error, bool stopped) {
            if (stopped)
                return;
            // On either failure the grids stay empty, the error text is shown, and then the fixed
            // message.
            if (!lists || !lists->patientsRead) {
                // As when the archive cannot be opened: the grids stay empty.
                m_archiveReadable = false;
                m_prompter.inform(error, kTitle, PromptIcon::Critical);
                m_prompter.inform(QStringLiteral("Sorry. Apertura dabatabase impossibile"), kTitle,
                                  PromptIcon::Critical);
                return;
            }
            // The patients' grid is filled first, then the readings' grid with the period that was
            // read.
            showPatients(std::move(lists->patients));
            showReadings(from, to, std::move(lists->codes));
        }));
}

void FrmParmaWindow::showPatients(QList<CentrePatientLine> lines)
{
    m_patientLines = std::move(lines);
    // Column 0 is the row counted from 1; columns 5 and above fall to the diagnosis.
    m_patients->reset(int(m_patientLines.size()), [this](int row, int column) {
        const CentrePatientLine &l = m_patientLines.at(row);
        switch (column) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return l.cognome;
        case 2:
            return l.nome;
        case 3:
            return l.weight;
        case 4:
            return l.height;
        default:
            return l.diagnosis;
        }
    });
    m_patientsLabel->setText(QStringLiteral("Lista Pazienti : ") + QString::number(m_patientLines.size()));
}

void FrmParmaWindow::showReadings(const QDate &from, const QDate &to, QList<int> codes)
{
    // The period the readings grid was read for; the readings export uses it rather than the date
    // boxes, so it matches the grid shown.
    m_readingsFrom = from;
    m_readingsTo = to;
    // Counted before the list is moved into the model.
    const qsizetype count = codes.size();
    m_readings->setReadings(from, to, std::move(codes));
    m_readingsLabel->setText(QStringLiteral("Lista Rilievi : ") + QString::number(count));
}

namespace {

// The work that reads the numbers of the period's readings; `then` runs once they are
// shown (or could not be read: `shown` false).
BackgroundTask::Work
readingCodesWork(const QString &location, const QDate &from, const QDate &to,
                 std::function<void(std::shared_ptr<QList<int>>, const QString &, bool)> done)
{
    // The background work shared by "Carica Rilievi" and creaReport.
    return archiveReading<QList<int>>(
        location,
        [from, to](Database &archive, TaskControl &control, QString *error) {
            control.phase(QStringLiteral("lettura dei rilievi del periodo"));
            return CentreReport::readingCodes(archive, from, to, error,
                                              [&control](qint64 n) { return control.goOn(n); });
        },
        std::move(done));
}

} // namespace

void FrmParmaWindow::readingsRead(const QDate &from, const QDate &to, std::shared_ptr<QList<int>> codes,
                                  const QString &error)
{
    // A failed reading empties the grid but still records the period and shows a count of 0.
    if (!codes)
        m_prompter.inform(QStringLiteral("Impossibile leggere i rilievi: ") + error, kTitle,
                          PromptIcon::Critical);
    showReadings(from, to, codes ? std::move(*codes) : QList<int>());
}

void FrmParmaWindow::caricaRilievi()
{
    // Reloads the grid with no follow-up.
    loadReadings({});
}

void FrmParmaWindow::creaReport()
{
    // The readings grid first, as "Carica Rilievi"; then the questions and the report.
    loadReadings([this] { askAndBuild(); });
}

void FrmParmaWindow::loadReadings(std::function<void()> then)
{
    // While a task runs, both the menu keys and the button are ignored.
    if (busy())
        return;
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    m_task->start(readingCodesWork(
        m_archive.location(), from, to,
        [this, from, to, then](std::shared_ptr<QList<int>> codes, const QString &error, bool stopped) {
            if (stopped)
                return;
            readingsRead(from, to, std::move(codes), error);
            // loadReadings runs the follow-up after showing the readings whether or not they were
            // read.
            if (then)
                then();
        }));
}

void FrmParmaWindow::askAndBuild()
{
    const PromptMessage missingCentre{QStringLiteral("Manca denominazione del Centro, procedo comunque?"),
                                      kTitle, PromptButtons::YesNoCancel, PromptIcon::Question};
    // Only text left after trimming spaces counts; any answer but Yes returns the focus to the
    // empty box and stops.
    if (m_centre->text().trimmed().isEmpty() && m_prompter.ask(missingCentre) != PromptAnswer::Yes) {
        m_centre->setFocus();
        return;
    }
    const PromptMessage missingNumber{
        QStringLiteral("Manca codice FCSA numerico  del Centro, procedo comunque?"), kTitle,
        PromptButtons::YesNoCancel, PromptIcon::Question};
    if (m_number->text().trimmed().isEmpty() && m_prompter.ask(missingNumber) != PromptAnswer::Yes) {
        m_number->setFocus();
        return;
    }
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // The confirmation shows both dates in the long Italian form, each on its own line.
    const PromptMessage period{QStringLiteral("Il report richiesto partirà da: ") + kCrLf + longDate(from) +
                                   kCrLf + QStringLiteral("fino a: ") + kCrLf + longDate(to) + kCrLf +
                                   QStringLiteral("Procedere?"),
                               kTitle, PromptButtons::YesNoCancel, PromptIcon::Question};
    // No or Cancel stops before anything is written.
    if (m_prompter.ask(period) != PromptAnswer::Yes)
        return;

    // A snapshot of the boxes and dates, handed to the background work by value.
    const CentreReportInput input{m_centre->text(), m_number->text(), m_software->text(), from, to};
    // The file chosen with "salva report in..." wins; otherwise a name derived from the start date
    // in the output folder.
    const QString path =
        m_chosenFile.isEmpty() ? QDir(m_outputFolder).filePath(CentreReport::fileName(from)) : m_chosenFile;
    const QString folder = m_outputFolder;
    // A copy: the worker never touches m_patientNumber, only its own out.nextNumber.
    const int firstNumber = m_patientNumber;
    m_task->start(archiveReading<WrittenReport>(
        m_archive.location(),
        [input, path, folder, firstNumber](Database &archive, TaskControl &control,
                                           QString *error) -> std::optional<WrittenReport> {
            const QString text = QStringLiteral("composizione del report, controlli");
            control.phase(text);
            WrittenReport out;
            // out.nextNumber starts at the current counter and is handed to build; the callback
            // stores whatever it holds afterwards.
            out.nextNumber = firstNumber;
            std::optional<QString> document =
                CentreReport::build(archive, input, out.nextNumber, error,
                                    [&control, &text](qint64 done) { return control.goOn(done, 0, text); });
            // Nothing was written: the callback shows the archive error, if there is one.
            if (!document)
                return std::nullopt;
            control.phase(QStringLiteral("scrittura del file"));
            QSaveFile file(path);
            const QByteArray bytes = CentreReport::encode(*document);
            // Written whole or not at all: the file takes its name only at the end, and a
            // stop until then leaves the previous report as it was.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                out.writeError = file.errorString();
                return out;
            }
            // A stop here returns no result; the uncommitted QSaveFile is discarded, so the
            // earlier file stays untouched.
            if (!control.passCommitPoint())
                return std::nullopt;
            // A failed commit leaves the previous file in place and reports the reason.
            if (!file.commit()) {
                out.writeError = file.errorString();
                return out;
            }
            FilePermissions::settleWrittenFile(path, folder);
            // Only a committed file fills document and path; a writeError result leaves them
            // empty.
            out.document = std::move(*document);
            out.path = path;
            return out;
        },
        [this, path](std::shared_ptr<WrittenReport> report, const QString &error, bool stopped) {
            if (stopped)
                return;
            if (!report) {
                // With an empty error, for example when the work stopped at the commit point,
                // nothing is shown.
                if (!error.isEmpty())
                    m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error, kTitle,
                                      PromptIcon::Critical);
                return;
            }
            // The message names the path captured when the work started.
            if (!report->writeError.isEmpty()) {
                m_prompter.inform(QStringLiteral("Impossibile scrivere il file ") + path +
                                      QStringLiteral(": ") + report->writeError,
                                  kTitle, PromptIcon::Critical);
                return;
            }
            // The counter moves only once the document is complete and written.
            m_patientNumber = report->nextNumber;
            m_lastReport = report->path;
            // The whole document goes to the clipboard, as the message below tells the doctor.
            QGuiApplication::clipboard()->setText(report->document);
            m_prompter.inform(
                QStringLiteral("Report Completato.") + kCrLf +
                    QStringLiteral("Il testo è stato salvato come ") + report->path + kCrLf +
                    QStringLiteral(
                        "e copiato negli appunti per essere 'incollato' in qualsiasi applicazione.") +
                    kCrLf +
                    QStringLiteral("Verrà ora aperto l'editor di testo con il contenuto del report.") +
                    kCrLf +
                    QStringLiteral("In caso di modifiche Salvare in una cartella e con un nome di propria "
                                   "scelta, con suffisso .xml (NON .txt)") +
                    kCrLf + QStringLiteral("Inviare all'Ente richiedente come allegato ad una email"),
                kTitle, PromptIcon::Information);
            // Opens the file that was written, which may be the chosen one.
            m_open(report->path);
        }));
}

void FrmParmaWindow::chooseReportFile()
{
    // Offers the earlier choice again, or the default name for the start date.
    const QString initial = m_chosenFile.isEmpty()
                                ? QDir(m_outputFolder).filePath(CentreReport::fileName(m_from->date()))
                                : m_chosenFile;
    const std::optional<QString> chosen = m_prompter.chooseFile(
        QStringLiteral("salva report in"), QStringLiteral("documento XML (*.xml)"), true, initial);
    // A cancelled dialog keeps the earlier choice.
    if (!chosen || chosen->isEmpty())
        return;
    // ".xml" is added unless present in any case: "report" becomes "report.xml". The choice then
    // holds for every later report of this window, whatever the period.
    m_chosenFile = chosen->endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                       ? *chosen
                       : *chosen + QStringLiteral(".xml");
}

namespace {

// A grid as the clipboard and the workbook get it.
struct GridExport {
    QString text;
    // Left empty when the folder or the workbook could not be written.
    QString path;
};

// Builds the clipboard text first, so the text exists even when the workbook cannot be written.
GridExport writeGrid(const QList<QStringList> &cells, const QString &folder, const QString &path,
                     QString *error)
{
    GridExport out;
    for (const QStringList &row : cells)
        out.text += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    // The folder is prepared before the workbook; either failure returns with no path.
    if (!FilePermissions::makePrivateFolder(folder) || !XlsxSheet::write(path, cells, {}, error))
        return out;
    FilePermissions::makePrivate(path);
    out.path = path;
    return out;
}

} // namespace

void FrmParmaWindow::esportaGriglia(bool patients)
{
    if (busy())
        return;
    // An empty grid is not exported, and nothing is shown.
    if (patients ? m_patientLines.isEmpty() : m_readings->rowCount() == 0)
        return;
    const QString folder = m_outputFolder + QStringLiteral("/esportazioni");
    // The name carries the date and time to the second, so exports of the same grid do not replace
    // each other unless made within the same second.
    const QString path = folder + QStringLiteral("/%1_%2.xlsx")
                                      .arg(patients ? QStringLiteral("pazienti") : QStringLiteral("rilievi"),
                                           m_clock.now().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    // The whole grid, read and written off the window's thread: the readings grid holds
    // only what it shows, so its rows are read again from the archive.
    const QList<QStringList> patientCells = patients ? m_patients->cells() : QList<QStringList>();
    // The period of the grid shown, not of the date boxes.
    const QDate from = m_readingsFrom;
    const QDate to = m_readingsTo;
    const QChar separator = m_separator;
    m_task->start(archiveReading<GridExport>(
        m_archive.location(),
        [patients, patientCells, from, to, separator, folder,
         path](Database &archive, TaskControl &control, QString *error) -> std::optional<GridExport> {
            // The patients' cells were copied from the model on the window's thread; the readings
            // start from an empty list.
            QList<QStringList> cells = patientCells;
            if (!patients) {
                control.phase(QStringLiteral("lettura dei rilievi"));
                const std::optional<QList<CentreReadingLine>> lines = CentreReport::readings(
                    archive, from, to, error, [&control](qint64 done) { return control.goOn(done); });
                if (!lines)
                    return std::nullopt;
                // One more row for the headings that come first.
                cells.reserve(lines->size() + 1);
                cells.append(CentreReadingsModel::headings());
                for (qsizetype i = 0; i < lines->size(); ++i)
                    cells.append(CentreReadingsModel::cells(lines->at(i), int(i), separator));
            }
            control.phase(QStringLiteral("scrittura del foglio di calcolo"));
            QString why;
            // The writer's reason is not passed on; the callback shows only "operazione
            // annullata".
            GridExport out = writeGrid(cells, folder, path, &why);
            return out;
        },
        [this](std::shared_ptr<GridExport> written, const QString &, bool stopped) {
            if (stopped)
                return;
            // The clipboard gets the text even when only the workbook failed.
            if (written)
                QGuiApplication::clipboard()->setText(written->text);
            // No result (the readings could not be read) and an empty path (nothing written) end
            // the same way.
            if (!written || written->path.isEmpty()) {
                m_prompter.inform(QStringLiteral("operazione annullata"), kTitle, PromptIcon::Warning);
                return;
            }
            m_open(written->path);
        }));
}

void FrmParmaWindow::done(int result)
{
    // Abandoned before closing, so no late callback updates a closed window.
    m_task->abandon();
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
