#include "FrmParmaWindow.h"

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
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTableView>
#include <QUrl>

namespace {

const QString kTitle = QStringLiteral("Generazione Report");
const QString kCrLf = QStringLiteral("\r\n");

QString longDate(const QDate &date)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::LongFormat);
}

QTableView *grid(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

FrmParmaWindow::FrmParmaWindow(Database &archive, Prompter &prompter, const Clock &clock, int &patientNumber,
                               const QString &outputFolder, QChar separator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock),
      m_patientNumber(patientNumber), m_outputFolder(outputFolder), m_separator(separator)
{
    m_open = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The three boxes turn yellow while they have the focus.
    setStyleSheet(QStringLiteral("QLineEdit:focus { background-color: yellow; }"));

    QMenuBar *bar = nullptr;
    QVBoxLayout *outer = frameRegisterWindow(*this, "frmParma", QStringLiteral("Report FCSA"), &bar);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    connect(
        addWindowAction(this, file, QStringLiteral("crea_report"), QStringLiteral("Crea Report"), Qt::Key_F5),
        &QAction::triggered, this, &FrmParmaWindow::creaReport);
    connect(addWindowAction(this, file, QStringLiteral("carica_rilievi"), QStringLiteral("Carica Rilievi"),
                            Qt::Key_F4),
            &QAction::triggered, this, &FrmParmaWindow::caricaRilievi);
    connect(addWindowAction(this, file, QStringLiteral("salva_in"), QStringLiteral("salva report in...")),
            &QAction::triggered, this, &FrmParmaWindow::chooseReportFile);
    file->addSeparator();
    file->addAction(QStringLiteral("Chiudi"), this, &FrmParmaWindow::reject);
    QMenu *exports = bar->addMenu(QStringLiteral("Esporta"));
    connect(addWindowAction(this, exports, QStringLiteral("griglia_pazienti"),
                            QStringLiteral("Griglia Pazienti")),
            &QAction::triggered, this, [this] { esportaGriglia(true); });
    connect(
        addWindowAction(this, exports, QStringLiteral("griglia_rilievi"), QStringLiteral("Griglia Rilievi")),
        &QAction::triggered, this, [this] { esportaGriglia(false); });
    QMenu *view = bar->addMenu(QStringLiteral("Finestra"));
    connect(addWindowAction(this, view, QStringLiteral("ripristina"), QStringLiteral("Ripristina"),
                            QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, [this] {
                showNormal();
                resize(1000, 640);
                move(screen() ? screen()->availableGeometry().topLeft() : QPoint());
            });

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    auto *form = new QFormLayout;
    top->addLayout(form);
    const int lastYear = m_clock.today().year() - 1;
    m_from = periodDateBox(this, "dT1", QDate(lastYear, 1, 1));
    m_to = periodDateBox(this, "dT2", QDate(lastYear, 12, 31));
    form->addRow(QStringLiteral("data inizio REPORT"), m_from);
    form->addRow(QStringLiteral("data fine REPORT"), m_to);
    auto *form2 = new QFormLayout;
    top->addLayout(form2);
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
    m_readings =
        new FunctionTableModel({QStringLiteral("n"), QStringLiteral("codice"), QStringLiteral("data"),
                                QStringLiteral("INR"), QStringLiteral("Dose"), QStringLiteral("controllo")},
                               this);
    left->addWidget(new QLabel(QStringLiteral("Lista pazienti"), this));
    left->addWidget(grid(this, "dG1", m_patients), 1);
    left->addWidget(m_patientsLabel);
    right->addWidget(new QLabel(QStringLiteral("Lista Rilievi"), this));
    right->addWidget(grid(this, "dG2", m_readings), 1);
    right->addWidget(m_readingsLabel);

    loadPatients();
    if (m_archiveReadable)
        caricaRilievi();
    m_software->setText(QStringLiteral("Velk") + QStringLiteral(VELK_VERSION));
    resize(1000, 640);
}

// The grids' cells read this window's lists: the views must not ask for them while the
// dialog part hides its children after this part is gone.
FrmParmaWindow::~FrmParmaWindow()
{
    m_patients->reset(0, {});
    m_readings->reset(0, {});
}

void FrmParmaWindow::loadPatients()
{
    QString error;
    const std::optional<QList<CentrePatientLine>> lines = CentreReport::patients(m_archive, &error);
    if (!lines) {
        m_archiveReadable = false;
        m_prompter.inform(error, kTitle, PromptIcon::Critical);
        m_prompter.inform(QStringLiteral("Sorry. Apertura dabatabase impossibile"), kTitle,
                          PromptIcon::Critical);
        return;
    }
    m_patientLines = *lines;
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

void FrmParmaWindow::caricaRilievi()
{
    QString error;
    const std::optional<QList<CentreReadingLine>> lines =
        CentreReport::readings(m_archive, m_from->date(), m_to->date(), &error);
    m_readingLines = lines.value_or(QList<CentreReadingLine>());
    if (!lines)
        m_prompter.inform(QStringLiteral("Impossibile leggere i rilievi: ") + error, kTitle,
                          PromptIcon::Critical);
    m_readings->reset(int(m_readingLines.size()), [this](int row, int column) {
        const CentreReadingLine &l = m_readingLines.at(row);
        switch (column) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return QString::number(l.codice);
        case 2:
            return l.date.toString(QStringLiteral("dd/MM/yyyy"));
        case 3:
            return NumberFormat::generalDouble(l.inr, m_separator);
        case 4:
            return NumberFormat::generalDouble(l.dose, m_separator);
        default:
            return l.next.toString(QStringLiteral("dd/MM/yyyy"));
        }
    });
    m_readingsLabel->setText(QStringLiteral("Lista Rilievi : ") + QString::number(m_readingLines.size()));
}

void FrmParmaWindow::creaReport()
{
    caricaRilievi();
    const PromptMessage missingCentre{QStringLiteral("Manca denominazione del Centro, procedo comunque?"),
                                      kTitle, PromptButtons::YesNoCancel, PromptIcon::Question};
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
    const PromptMessage period{QStringLiteral("Il report richiesto partirà da: ") + kCrLf + longDate(from) +
                                   kCrLf + QStringLiteral("fino a: ") + kCrLf + longDate(to) + kCrLf +
                                   QStringLiteral("Procedere?"),
                               kTitle, PromptButtons::YesNoCancel, PromptIcon::Question};
    if (m_prompter.ask(period) != PromptAnswer::Yes)
        return;

    CountingProgress progress(this, kTitle, QStringLiteral("composizione del report"),
                              QStringLiteral(" controlli"));
    auto step = [&progress](qint64 done) { return progress.step(done); };
    QString error;
    // The counter moves only once the document is complete and written.
    int number = m_patientNumber;
    const std::optional<QString> document = CentreReport::build(
        m_archive, {m_centre->text(), m_number->text(), m_software->text(), from, to}, number, &error, step);
    progress.reset();
    if (!document) {
        if (!error.isEmpty())
            m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error, kTitle,
                              PromptIcon::Critical);
        return;
    }
    const QString path =
        m_chosenFile.isEmpty() ? QDir(m_outputFolder).filePath(CentreReport::fileName(from)) : m_chosenFile;
    QSaveFile out(path);
    const QByteArray bytes = CentreReport::encode(*document);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_prompter.inform(QStringLiteral("Impossibile scrivere il file ") + path + QStringLiteral(": ") +
                              out.errorString(),
                          kTitle, PromptIcon::Critical);
        return;
    }
    FilePermissions::settleWrittenFile(path, m_outputFolder);
    m_patientNumber = number;
    m_lastReport = path;
    QGuiApplication::clipboard()->setText(*document);
    m_prompter.inform(
        QStringLiteral("Report Completato.") + kCrLf + QStringLiteral("Il testo è stato salvato come ") +
            path + kCrLf +
            QStringLiteral("e copiato negli appunti per essere 'incollato' in qualsiasi applicazione.") +
            kCrLf + QStringLiteral("Verrà ora aperto l'editor di testo con il contenuto del report.") +
            kCrLf +
            QStringLiteral("In caso di modifiche Salvare in una cartella e con un nome di propria "
                           "scelta, con suffisso .xml (NON .txt)") +
            kCrLf + QStringLiteral("Inviare all'Ente richiedente come allegato ad una email"),
        kTitle, PromptIcon::Information);
    m_open(path);
}

void FrmParmaWindow::chooseReportFile()
{
    const QString initial = m_chosenFile.isEmpty()
                                ? QDir(m_outputFolder).filePath(CentreReport::fileName(m_from->date()))
                                : m_chosenFile;
    const std::optional<QString> chosen = m_prompter.chooseFile(
        QStringLiteral("salva report in"), QStringLiteral("documento XML (*.xml)"), true, initial);
    if (!chosen || chosen->isEmpty())
        return;
    m_chosenFile = chosen->endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                       ? *chosen
                       : *chosen + QStringLiteral(".xml");
}

void FrmParmaWindow::esportaGriglia(bool patients)
{
    const FunctionTableModel *model = patients ? m_patients : m_readings;
    if (model->rowCount() == 0)
        return;
    QGuiApplication::clipboard()->setText(model->text());
    const QString folder = m_outputFolder + QStringLiteral("/esportazioni");
    const QString path = folder + QStringLiteral("/%1_%2.xlsx")
                                      .arg(patients ? QStringLiteral("pazienti") : QStringLiteral("rilievi"),
                                           m_clock.now().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString error;
    if (!FilePermissions::makePrivateFolder(folder) || !XlsxSheet::write(path, model->cells(), {}, &error)) {
        m_prompter.inform(QStringLiteral("operazione annullata"), kTitle, PromptIcon::Warning);
        return;
    }
    FilePermissions::makePrivate(path);
    m_open(path);
}

void FrmParmaWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
