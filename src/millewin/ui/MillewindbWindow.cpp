#include "MillewindbWindow.h"

#include "DiagnosticLog.h"
#include "FailureReport.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "MillewinConnection.h"
#include "MillewinTextWindow.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every letter typed, pasted or set becomes a capital before the box reports a change:
// the search only ever sees the text in capitals.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QTableWidget *grid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void fillRow(QTableWidget *g, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

MillewindbWindow::MillewindbWindow(MillewinConnection &connection, Prompter &prompter, const QString &mode,
                                   const QString &inrNtCode, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_prompter(prompter), m_inrNtCode(inrNtCode)
{
    setObjectName(QStringLiteral("millewindb"));
    setWindowTitle(QStringLiteral("Velk ") + QCoreApplication::applicationVersion() +
                   QStringLiteral(" Importazione Paziente - ODBC :") + mode);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("cognome nome o codice fiscale"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Text1"));
    m_search->setMaxLength(20);
    m_search->setValidator(new CapitalsValidator(m_search));
    m_search->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);

    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_dg1 = grid(this, "dg1");
    left->addWidget(m_dg1, 1);
    m_blue = new QLabel(this);
    m_blue->setObjectName(QStringLiteral("Label_paziente"));
    m_blue->setStyleSheet(QStringLiteral("QLabel { background: #1f3f9f; color: white; padding: 3px; }"));
    left->addWidget(m_blue);
    grids->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    m_dg2 = grid(this, "dg2");
    right->addWidget(m_dg2, 1);
    m_red = new QLabel(this);
    m_red->setObjectName(QStringLiteral("Label_problema"));
    m_red->setStyleSheet(QStringLiteral("QLabel { background: #b01c1c; color: white; padding: 3px; }"));
    right->addWidget(m_red);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("Label_hint"));
    right->addWidget(m_hint);
    grids->addLayout(right, 2);
    layout->addLayout(grids, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *import = new QPushButton(QStringLiteral("IMPORTA"), this);
    import->setObjectName(QStringLiteral("Command3"));
    import->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("ANNULLA"), this);
    cancel->setObjectName(QStringLiteral("Command1"));
    cancel->setAutoDefault(false);
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, [this] { importa(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    connect(addWindowAction(this, file, QStringLiteral("salva_ed_esci"), QStringLiteral("salva ed esci"),
                            Qt::Key_F12),
            &QAction::triggered, this, [this] { importa(); });
    connect(addWindowAction(this, file, QStringLiteral("annulla"), QStringLiteral("annulla"),
                            QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);
    QMenu *codes = bar->addMenu(QStringLiteral("Cerca codici INR"));
    const struct {
        const char *name, *text;
        ExamCodes::LookupBy by;
    } lookups[] = {{"per_descrizione", "per descrizione", ExamCodes::LookupBy::Description},
                   {"per_codice_mw", "per codice Mw", ExamCodes::LookupBy::MwCode},
                   {"per_codice_nt", "per codice NT", ExamCodes::LookupBy::NtCode}};
    for (const auto &l : lookups) {
        const ExamCodes::LookupBy by = l.by;
        connect(addWindowAction(this, codes, QString::fromLatin1(l.name), QString::fromLatin1(l.text)),
                &QAction::triggered, this,
                [this, by] { MillewinTextWindow::cerca_codici(by, m_connection, m_prompter, this); });
    }
    QMenu *window = bar->addMenu(QStringLiteral("Finestra"));
    connect(addWindowAction(this, window, QStringLiteral("ripristina_dimensioni"),
                            QStringLiteral("ripristina dimensioni "), QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &MillewindbWindow::restoreSize);
    QMenu *help = bar->addMenu(QStringLiteral("?"));
    connect(addWindowAction(this, help, QStringLiteral("aiuto"), QStringLiteral("aiuto"), Qt::Key_F1),
            &QAction::triggered, this,
            [this] { openHelpDocument(this, QString::fromLatin1(HelpDocuments::Millewin), &m_prompter); });

    connect(m_search, &QLineEdit::textChanged, this, &MillewindbWindow::search);
    connect(m_dg1, &QTableWidget::cellClicked, this, [this](int row, int) { choosePatientRow(row); });
    connect(m_dg2, &QTableWidget::cellClicked, this, [this](int row, int) { chooseProblemRow(row); });

    emptyGrid(m_dg1);
    emptyGrid(m_dg2);
    resize(900, 460);
    m_search->setFocus();
}

void MillewindbWindow::setLog(DiagnosticLog *log)
{
    m_log = log;
    if (log)
        log->write(QStringLiteral(">[millewindb:frm_load] apertura modulo importazione millewin"));
}

std::optional<MillewinLink> MillewindbWindow::run()
{
    exec();
    return m_imported ? std::optional<MillewinLink>(m_link) : std::nullopt;
}

void MillewindbWindow::emptyGrid(QTableWidget *g)
{
    g->clear();
    g->setColumnCount(2);
    g->setRowCount(2);
    g->setHorizontalHeaderLabels({QString(), QString()});
}

void MillewindbWindow::search(const QString &text)
{
    if (text.size() <= 2)
        return;
    QString error;
    const std::optional<QList<MillewinImport::PatientRow>> rows =
        MillewinImport::searchPatients(m_connection, text.toUpper(), &error);
    m_hint->clear();
    m_problems.clear();
    emptyGrid(m_dg2);
    if (!rows) {
        emptyGrid(m_dg1);
        m_patients.clear();
        // One message while the failure lasts, not one per letter typed.
        if (!m_searchFailed) {
            m_searchFailed = true;
            readFailure(error);
        }
        return;
    }
    m_searchFailed = false;
    showPatients(*rows);
}

void MillewindbWindow::readFailure(const QString &error)
{
    FailureReport::show(m_prompter, m_log, QStringLiteral("millewindb"),
                        {QStringLiteral("collegamento a database esterno non riuscito") + kCrLf + error,
                         QString(), PromptButtons::Ok, PromptIcon::Critical});
}

void MillewindbWindow::showPatients(const QList<MillewinImport::PatientRow> &rows)
{
    m_patients = rows;
    if (rows.isEmpty()) {
        emptyGrid(m_dg1);
        return;
    }
    m_dg1->clear();
    m_dg1->setColumnCount(8);
    m_dg1->setHorizontalHeaderLabels({QStringLiteral("codice"), QStringLiteral("cognome"),
                                      QStringLiteral("nome"), QStringLiteral("sesso"),
                                      QStringLiteral("nascita"), QStringLiteral("pa_drevoca"),
                                      QStringLiteral("medico"), QStringLiteral("codice_fiscale")});
    m_dg1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const MillewinImport::PatientRow &r = rows.at(i);
        fillRow(m_dg1, i,
                {r.codice, r.cognome, r.nome, r.sesso, r.nascita, r.pa_drevoca, r.medico, r.codice_fiscale});
    }
    m_dg1->setColumnHidden(0, true);
    m_dg1->setColumnHidden(5, true);
    m_dg1->resizeColumnsToContents();
}

void MillewindbWindow::showProblems(const QList<MillewinImport::ProblemRow> &rows)
{
    m_problems = rows;
    if (rows.isEmpty()) {
        emptyGrid(m_dg2);
        return;
    }
    m_dg2->clear();
    m_dg2->setColumnCount(4);
    m_dg2->setHorizontalHeaderLabels({QStringLiteral("aperto"), QStringLiteral("aggiornato"),
                                      QStringLiteral("definizione"), QStringLiteral("pb_code")});
    m_dg2->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        fillRow(m_dg2, i,
                {rows.at(i).aperto, rows.at(i).aggiornato, rows.at(i).definizione, rows.at(i).pb_code});
    m_dg2->setColumnHidden(3, true);
    m_dg2->resizeColumnsToContents();
}

void MillewindbWindow::choosePatientRow(int row)
{
    if (row < 0 || row >= m_patients.size() || !MillewinImport::choosePatient(m_link, m_patients.at(row)))
        return;
    m_patientChosen = true;
    m_blue->setText(m_link.surname + QLatin1Char(' ') + m_link.firstName + QStringLiteral("  medico: ") +
                    m_link.doctorName);
    m_red->clear();
    QString error;
    const std::optional<QList<MillewinImport::ProblemRow>> problems =
        MillewinImport::openProblems(m_connection, m_link.mille_codice, &error);
    if (!problems) {
        readFailure(error);
        return;
    }
    showProblems(*problems);
    m_hint->setText(QStringLiteral("Click su problema da correlare e poi IMPORTA"));
}

void MillewindbWindow::chooseProblemRow(int row)
{
    if (row < 0 || row >= m_problems.size())
        return;
    MillewinImport::chooseProblem(m_link, m_problems.at(row));
    m_red->setText(m_link.problemName);
}

void MillewindbWindow::enterInSearch()
{
    if (m_patients.size() == 1)
        choosePatientRow(0);
}

bool MillewindbWindow::importa()
{
    if (!m_patientChosen) {
        // Nobody to import yet: the doctor picks a patient first.
        m_prompter.inform(QStringLiteral("Selezionare prima un paziente dall'elenco."));
        return false;
    }
    if (m_link.mille_pb_code.isEmpty() &&
        m_prompter.ask({QStringLiteral("Nessun problema selezionato. Proseguo ugualmente?"),
                        QStringLiteral("conferma importazione"), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    if (m_prompter.ask({MillewinImport::confirmation(m_link),
                        QStringLiteral("conferma importazione e collegamento"), PromptButtons::YesNoCancel,
                        PromptIcon::Question}) != PromptAnswer::Yes)
        return false;
    QString error;
    if (!MillewinImport::fetchAddress(m_connection, m_link, &error) ||
        !MillewinImport::fetchResults(m_connection, m_link, m_inrNtCode, &error)) {
        readFailure(error);
        return false;
    }
    m_link.mille_import = true;
    m_imported = true;
    accept();
    return true;
}

void MillewindbWindow::restoreSize()
{
    const int width = m_dg1->horizontalHeader()->length() + m_dg2->horizontalHeader()->length() + 60;
    const int height = sizeHint().height() + 40;
    resize(std::max(width, 600), std::max(height, 400));
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool MillewindbWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        if (event->type() == QEvent::FocusIn)
            m_search->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
        else if (event->type() == QEvent::FocusOut)
            m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterInSearch();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MillewindbWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
