#include "FrmModificheWindow.h"

#include "Clock.h"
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
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kTitle = QStringLiteral("modifiche alla dose proposta");

} // namespace

FrmModificheWindow::FrmModificheWindow(Database &archive, Prompter &prompter, const Clock &clock,
                                       QChar separator, QWidget *parent)
    : QDialog(parent), m_archive(archive), m_prompter(prompter), m_clock(clock), m_separator(separator)
{
    QMenuBar *bar = nullptr;
    QVBoxLayout *outer =
        frameRegisterWindow(*this, "frm_modifiche", QStringLiteral("Modifiche alla dose proposta"), &bar);
    QMenu *menu = bar->addMenu(QStringLiteral("&Opzioni"));

    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    const QDate today = m_clock.today();
    auto dateBox = [this, top](const char *name, const QString &caption, const QDate &date) {
        top->addWidget(new QLabel(caption, this));
        QDateEdit *edit = periodDateBox(this, name, date);
        top->addWidget(edit);
        return edit;
    };
    m_from = dateBox("dT1", QStringLiteral("inizio periodo"), today.addYears(-1));
    m_to = dateBox("dT2", QStringLiteral("fine periodo"), today);
    auto button = [this, top](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    connect(button("Command4", QStringLiteral("ESEGUI")), &QPushButton::clicked, this,
            &FrmModificheWindow::esegui);
    top->addStretch(1);
    connect(button("Command2", QStringLiteral("copia negli appunti")), &QPushButton::clicked, this,
            &FrmModificheWindow::copia);
    connect(button("Command1", QStringLiteral("Esporta su Excel")), &QPushButton::clicked, this,
            &FrmModificheWindow::esporta);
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
    m_model = new FunctionTableModel(DoseOverrides::headings(), this);
    auto *grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("g1"));
    grid->setModel(m_model);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setMinimumSectionSize(80);
    outer->addWidget(grid, 1);

    connect(addWindowAction(this, menu, QStringLiteral("copia"), QStringLiteral("Copia negli appunti"),
                            QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &FrmModificheWindow::copia);
    connect(addWindowAction(this, menu, QStringLiteral("salva_excel"),
                            QStringLiteral("salva come file Excel"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &FrmModificheWindow::esporta);
    menu->addAction(QStringLiteral("Esci"), this, &FrmModificheWindow::reject);
    resize(900, 600);
}

// The grids' cells read this window's lists: the views must not ask for them while the
// dialog part hides its children after this part is gone.
FrmModificheWindow::~FrmModificheWindow()
{
    m_model->reset(0, {});
}

void FrmModificheWindow::esegui()
{
    if (m_from->date() > m_to->date()) {
        m_prompter.inform(QStringLiteral("la data di inizio periodo è successiva a quella di fine periodo"),
                          kTitle, PromptIcon::Warning);
        return;
    }
    CountingProgress progress(this, kTitle, QStringLiteral("lettura dei rilievi"));
    auto step = [&progress](qint64 done) { return progress.step(done); };
    QString error;
    const std::optional<OverrideSummary> s =
        DoseOverrides::compute(m_archive, m_from->date(), m_to->date(), &error, step);
    progress.reset();
    if (!s) {
        if (!error.isEmpty())
            m_prompter.inform(QStringLiteral("Impossibile leggere l'archivio: ") + error, kTitle,
                              PromptIcon::Critical);
        return;
    }
    m_summary = *s;
    m_figures->setText(DoseOverrides::summaryLines(m_summary, m_separator).join(QLatin1Char('\n')));
    m_model->reset(int(m_summary.patients.size()), [this](int row, int column) {
        return DoseOverrides::cells(m_summary.patients.at(row), m_separator).value(column);
    });
}

QList<QStringList> FrmModificheWindow::exportCells() const
{
    QList<QStringList> cells;
    const QString period = QStringLiteral("Modifiche alla dose proposta dal %1 al %2")
                               .arg(m_from->date().toString(QStringLiteral("dd/MM/yyyy")),
                                    m_to->date().toString(QStringLiteral("dd/MM/yyyy")));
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
    if (!chosen || chosen->isEmpty()) {
        m_prompter.inform(QStringLiteral("operazione annullata"), kTitle, PromptIcon::Warning);
        return;
    }
    QString path = *chosen;
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    if (!XlsxSheet::write(path, exportCells(), QStringLiteral("modifiche"), &error)) {
        m_prompter.inform(QStringLiteral("operazione annullata\n") + error, kTitle, PromptIcon::Warning);
        return;
    }
    m_prompter.inform(QStringLiteral("I dati sono stati esportati in ") + path, kTitle,
                      PromptIcon::Information);
}

void FrmModificheWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
