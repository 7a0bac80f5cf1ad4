#include "ChirurgiaWindow.h"
#include "HelpDocuments.h"

#include "AnalysisTextWindow.h"
#include "DateFormat.h"
#include "DecimalKeyFilter.h"
#include "HeparinCatalogue.h"
#include "HeparinUpdate.h"
#include "MillewinDrugTable.h"
#include "NumberFormat.h"
#include "Paths.h"
#include "Prompter.h"
#include "SurgeryPlan.h"
#include "SurgeryProtocol.h"
#include "WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <algorithm>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#ifndef VELK_VERSION
#define VELK_VERSION ""
#endif

namespace {

constexpr int TwipsPerPixel = 15;
const QString kNoDay = QStringLiteral("GIORNO INTERVENTO");
constexpr int kMillewinRows = 19;

} // namespace

ChirurgiaWindow::ChirurgiaWindow(const SurgeryPatient &patient, HeparinCatalogue &catalogue,
                                 MillewinDrugTable &millewin, const CalcWindowServices &services,
                                 std::function<bool(const SurgeryChoice &)> execute, QWidget *parent)
    : QDialog(parent), m_patient(patient), m_catalogue(catalogue), m_millewin(millewin), m_services(services),
      m_execute(std::move(execute)), m_today(services.today())
{
    setObjectName(QStringLiteral("chirurgia"));
    // The program's own version, written as the doctor writes numbers.
    setWindowTitle(QStringLiteral("Velk ") +
                   QString::fromLatin1(VELK_VERSION).replace(QLatin1Char('.'), services.decimalSeparator) +
                   QStringLiteral("  Assistito: ") + patient.name);

    auto *outer = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    auto *columns = new QHBoxLayout;
    columns->addWidget(buildDays());
    columns->addWidget(buildProducts(), 1);
    columns->addWidget(buildPatientData());
    outer->addLayout(columns, 1);

    m_analysis = new QPlainTextEdit(this);
    m_analysis->setObjectName(QStringLiteral("Text5"));
    m_analysis->setReadOnly(true);
    m_analysis->setMinimumHeight(110);
    outer->addWidget(m_analysis);

    auto *buttons = new QHBoxLayout;
    auto *analyse = new QPushButton(QStringLiteral("ANALISI"), this);
    analyse->setObjectName(QStringLiteral("Command3"));
    m_executeButton = new QPushButton(QStringLiteral("ESEGUI"), this);
    m_executeButton->setObjectName(QStringLiteral("Command1"));
    auto *cancel = new QPushButton(QStringLiteral("ANNULLA"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    for (QPushButton *b : {analyse, m_executeButton, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(analyse, &QPushButton::clicked, this, &ChirurgiaWindow::analizza);
    connect(m_executeButton, &QPushButton::clicked, this, &ChirurgiaWindow::esegui);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    buildMenus(menuBar);
    setAnalysisDone(false);
    resize(1320, 660);
}

QWidget *ChirurgiaWindow::buildDays()
{
    auto *box = new QGroupBox(QStringLiteral("giorno dell'intervento"), this);
    auto *layout = new QVBoxLayout(box);
    m_dayLabel = new QLabel(kNoDay, box);
    m_dayLabel->setObjectName(QStringLiteral("Label1_2"));
    QFont bold = m_dayLabel->font();
    bold.setBold(true);
    m_dayLabel->setFont(bold);
    layout->addWidget(m_dayLabel);
    m_days = new QListWidget(box);
    m_days->setObjectName(QStringLiteral("List1"));
    int widest = 0;
    for (int i = 1; i <= 60; ++i) {
        const QString day = formatta_data(m_today.addDays(i), QStringLiteral("S"));
        m_days->addItem(QString::number(i) + QLatin1Char('\t') + day);
        widest = std::max(widest, m_days->fontMetrics().horizontalAdvance(day));
    }
    // Wide enough for the longest day ("mercoledì 30 dicembre") after the number's tab stop
    // (80 pixels, the default of Qt's text layout).
    m_days->setFixedWidth(80 + widest + m_days->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          2 * m_days->frameWidth() + 24);
    m_days->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_days, 1);
    connect(m_days, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseDay(m_days->row(item)); });
    connect(m_days, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { chooseDay(m_days->row(item)); });
    return box;
}

QWidget *ChirurgiaWindow::buildProducts()
{
    auto *box = new QGroupBox(QStringLiteral("eparina a basso peso molecolare"), this);
    auto *layout = new QVBoxLayout(box);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("ricerca:"), box));
    m_search = new QLineEdit(box);
    m_search->setObjectName(QStringLiteral("Text2"));
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);
    connect(m_search, &QLineEdit::textEdited, this, &ChirurgiaWindow::searchTyped);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!m_products.isEmpty())
            chooseProduct(0);
    });

    auto *letters = new QGridLayout;
    letters->setSpacing(0);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 26; ++i) {
        auto *b = new QRadioButton(QString(QLatin1Char(char('A' + i))), box);
        b->setObjectName(QStringLiteral("Option3_%1").arg(i));
        b->setToolTip(QStringLiteral("RICERCA RAPIDA"));
        group->addButton(b, i);
        letters->addWidget(b, i / 13, i % 13);
    }
    connect(group, &QButtonGroup::idClicked, this, &ChirurgiaWindow::searchLetter);
    layout->addLayout(letters);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(0);
    const char *const headings[3] = {"nome brand", "descrizione breve", "prezzo"};
    const int stretch[3] = {6, 5, 1};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(headings[i]), box));
        m_lists[i] = new QListWidget(box);
        m_lists[i]->setObjectName(QStringLiteral("List%1").arg(i + 2));
        // One scroll bar, the last list's, moves the three.
        if (i < 2)
            m_lists[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(m_lists[i], 1);
        lists->addLayout(column, stretch[i]);
        connect(m_lists[i], &QListWidget::itemClicked, this,
                [this, i](QListWidgetItem *item) { chooseProduct(m_lists[i]->row(item)); });
        // The three lists scroll together, so a row reads across them.
        connect(m_lists[i]->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            for (QListWidget *l : m_lists)
                l->verticalScrollBar()->setValue(value);
        });
    }
    layout->addLayout(lists, 1);

    auto *chosenRow = new QHBoxLayout;
    chosenRow->addWidget(new QLabel(QStringLiteral("farmaco scelto:"), box));
    m_chosen = new QLineEdit(box);
    m_chosen->setObjectName(QStringLiteral("Text1"));
    m_chosen->setReadOnly(true);
    chosenRow->addWidget(m_chosen, 1);
    layout->addLayout(chosenRow);
    return box;
}

QWidget *ChirurgiaWindow::buildPatientData()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *riskBox = new QGroupBox(QStringLiteral("rischio trombotico"), panel);
    auto *riskLayout = new QVBoxLayout(riskBox);
    const char *const risks[3] = {"rischio trombotico elevato", "rischio trombotico moderato ",
                                  "rischio trombotico lieve"};
    for (int i = 0; i < 3; ++i) {
        m_risks[i] = new QRadioButton(QString::fromLatin1(risks[i]), riskBox);
        m_risks[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        riskLayout->addWidget(m_risks[i]);
        // Another risk is another scheme: its own injections a day and a new analysis.
        connect(m_risks[i], &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            m_dosesChosen = false;
            inputChanged();
        });
    }
    layout->addWidget(riskBox);

    auto *body = new QGroupBox(QStringLiteral("dati del paziente"), panel);
    auto *form = new QGridLayout(body);
    m_weight = new QLineEdit(body);
    m_weight->setObjectName(QStringLiteral("Text4_0"));
    m_height = new QLineEdit(body);
    m_height->setObjectName(QStringLiteral("Text4_1"));
    form->addWidget(new QLabel(QStringLiteral("peso (kg)"), body), 0, 0);
    form->addWidget(m_weight, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("altezza (m)"), body), 1, 0);
    form->addWidget(m_height, 1, 1);
    m_clearance = new QLineEdit(body);
    m_clearance->setObjectName(QStringLiteral("Text4_2"));
    m_clearance->setToolTip(
        QStringLiteral("facoltativa: sotto 30 ml/min l'eparina a basso peso molecolare si accumula"));
    form->addWidget(new QLabel(QStringLiteral("clearance creatinina (ml/min)"), body), 2, 0);
    form->addWidget(m_clearance, 2, 1);
    layout->addWidget(body);
    new DecimalKeyFilter(m_weight, m_services, 2, [this] { m_height->setFocus(); });
    new DecimalKeyFilter(m_height, m_services, 2, [this] { m_clearance->setFocus(); });
    new DecimalKeyFilter(m_clearance, m_services, 2, [this] { focusNextChild(); });
    for (QLineEdit *box : {m_weight, m_height, m_clearance})
        connect(box, &QLineEdit::textChanged, this, &ChirurgiaWindow::inputChanged);

    auto *doseBox = new QGroupBox(QStringLiteral("somministrazioni al giorno"), panel);
    auto *doseLayout = new QGridLayout(doseBox);
    auto *doseGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_doses[i] = new QRadioButton(QString::number(i + 1) + QLatin1Char(' '), doseBox);
        m_doses[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        doseGroup->addButton(m_doses[i], i);
        doseLayout->addWidget(m_doses[i], 0, i);
    }
    connect(doseGroup, &QButtonGroup::idClicked, this, [this](int i) {
        m_dosesChosen = true;
        selectDoses(i + 1, true);
        inputChanged();
    });
    doseLayout->addWidget(new QLabel(QStringLiteral("ulteriori indicazioni per somministrazione"), doseBox),
                          1, 0, 1, 3);
    m_schedule = new QLineEdit(doseBox);
    m_schedule->setObjectName(QStringLiteral("Text3"));
    doseLayout->addWidget(m_schedule, 2, 0, 1, 3);
    layout->addWidget(doseBox);

    m_checkSurgeryDay = new QCheckBox(QStringLiteral("raccomanda INR/aPTT giorno intervento"), panel);
    m_checkSurgeryDay->setObjectName(QStringLiteral("Check1"));
    m_checkBefore = new QCheckBox(QStringLiteral("raccomanda INR prima dell'avvio eparina"), panel);
    m_checkBefore->setObjectName(QStringLiteral("Check2"));
    // The full heparin dose then waits 48 to 72 hours after the operation.
    m_highBleeding = new QCheckBox(QStringLiteral("intervento ad alto rischio emorragico"), panel);
    m_highBleeding->setObjectName(QStringLiteral("Check3"));
    layout->addWidget(m_checkSurgeryDay);
    layout->addWidget(m_checkBefore);
    layout->addWidget(m_highBleeding);
    layout->addStretch(1);
    return panel;
}

void ChirurgiaWindow::buildMenus(QMenuBar *bar)
{
    QMenu *commands = bar->addMenu(QStringLiteral("&Comandi"));
    QAction *analyse =
        addWindowAction(this, commands, QStringLiteral("analizza"), QStringLiteral("analisi"), Qt::Key_F11);
    connect(analyse, &QAction::triggered, this, &ChirurgiaWindow::analizza);
    m_compile = addWindowAction(this, commands, QStringLiteral("mnu_compila"),
                                QStringLiteral("compila referto"), Qt::Key_F5);
    connect(m_compile, &QAction::triggered, this, &ChirurgiaWindow::esegui);
    commands->addSeparator();
    connect(addWindowAction(this, commands, QStringLiteral("esci"), QStringLiteral("annulla")),
            &QAction::triggered, this, &QDialog::reject);

    QMenu *products = bar->addMenu(QStringLiteral("&Prontuario"));
    connect(addWindowAction(this, products, QStringLiteral("tab_eparina"),
                            QStringLiteral("aggiorna tabella eparine")),
            &QAction::triggered, this, &ChirurgiaWindow::aggiornaTabella);
    // Entering a product by hand is not part of Velk: the table comes from an update.
    addWindowAction(this, products, QStringLiteral("manual_insert"),
                    QStringLiteral("inserimento manuale farmaco"))
        ->setEnabled(false);

    QMenu *tools = bar->addMenu(QStringLiteral("&Strumenti"));
    connect(addWindowAction(this, tools, QStringLiteral("mnu_analisi"),
                            QStringLiteral("trasferisci analisi sul blocco note")),
            &QAction::triggered, this, &ChirurgiaWindow::trasferisciAnalisi);
    connect(
        addWindowAction(this, tools, QStringLiteral("dimensioni"), QStringLiteral("dimensioni di default")),
        &QAction::triggered, this, &ChirurgiaWindow::dimensioniDefault);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    connect(addWindowAction(this, help, QStringLiteral("documentazione"), QStringLiteral("documentazione")),
            &QAction::triggered, this,
            [this] { openHelp(QString::fromLatin1(HelpDocuments::SurgeryGuide)); });
    connect(addWindowAction(this, help, QStringLiteral("uso"),
                            QStringLiteral("come utilizzare questo modulo"), Qt::Key_F1),
            &QAction::triggered, this, [this] { openHelp(QString::fromLatin1(HelpDocuments::Suspension)); });
    connect(addWindowAction(this, help, QStringLiteral("mnu_essenziali"),
                            QStringLiteral("solo istruzioni essenziali")),
            &QAction::triggered, this, [this] {
                if (m_services.prompter)
                    m_services.prompter->inform(
                        QStringLiteral("1 settare giorno intervento\n2 scegliere il farmaco\n"
                                       "3 indicare tipo rischio\n4 inserire peso e altezza\n"
                                       "5 esegui"));
            });
}

void ChirurgiaWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    findChild<QAction *>(QStringLiteral("manual_insert"))->setEnabled(false);
    selectDoses(1, false);
    m_schedule->clear();
    // Millewin's list holds only the low-molecular-weight heparins, none of which is named
    // "EPAR...": the window opens on the first of them, as it opens on the local table.
    search(QString());
    m_search->setFocus();
}

void ChirurgiaWindow::done(int result)
{
    m_services.savePlacement(*this);
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------
// The day and the product

void ChirurgiaWindow::chooseDay(int item)
{
    if (item < 0)
        return;
    m_surgery = m_today.addDays(item + 1);
    m_dayLabel->setText(formatta_data(*m_surgery, QStringLiteral("S")));
}

void ChirurgiaWindow::searchTyped(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper != text) {
        const int at = m_search->cursorPosition();
        m_search->setText(upper);
        m_search->setCursorPosition(at);
    }
    QString s = upper;
    while (!s.isEmpty() && s.front().isSpace())
        s.remove(0, 1);
    m_chosen->clear();
    m_product.reset();
    search(s);
}

void ChirurgiaWindow::searchLetter(int letter)
{
    for (QListWidget *l : m_lists)
        l->clear();
    m_products.clear();
    m_chosen->clear();
    m_product.reset();
    search(QString(QLatin1Char(char('A' + letter))) + QLatin1Char('%'));
}

void ChirurgiaWindow::search(const QString &text)
{
    QString error;
    QList<HeparinProduct> found;
    if (m_millewin.connected()) {
        found = m_millewin.search(text, kMillewinRows, &error);
    } else {
        // The local table from the first product at or after the text; a trailing "%"
        // of the quick search is the letter alone.
        QString from = text;
        if (from.endsWith(QLatin1Char('%')))
            from.chop(1);
        found = m_catalogue.from(from, &error);
    }
    if (!error.isEmpty() && m_services.prompter)
        m_services.prompter->inform(QStringLiteral("ricerca del farmaco non riuscita:\n") + error);
    if (!found.isEmpty())
        showProducts(found);
}

void ChirurgiaWindow::showProducts(const QList<HeparinProduct> &products)
{
    m_products = products;
    for (QListWidget *l : m_lists)
        l->clear();
    for (const HeparinProduct &p : products) {
        m_lists[0]->addItem(p.name);
        m_lists[1]->addItem(p.shortDescription);
        m_lists[2]->addItem(
            p.price ? NumberFormat::pattern(*p.price, QStringLiteral("0.00"), m_services.decimalSeparator)
                    : QString());
    }
}

void ChirurgiaWindow::chooseProduct(int row)
{
    if (row < 0 || row >= m_products.size())
        return;
    for (QListWidget *l : m_lists)
        l->setCurrentRow(row);
    m_product = m_products.at(row);
    m_chosen->setText(m_product->chosenText());
    // Another product needs its own analysis.
    inputChanged();
}

// ---------------------------------------------------------------------------------------
// Analysis and plan

int ChirurgiaWindow::chosenDoses() const
{
    for (int i = 0; i < 3; ++i)
        if (m_doses[i]->isChecked())
            return i + 1;
    return 1;
}

ThromboticRisk ChirurgiaWindow::risk() const
{
    if (m_risks[0]->isChecked())
        return ThromboticRisk::High;
    if (m_risks[1]->isChecked())
        return ThromboticRisk::Moderate;
    if (m_risks[2]->isChecked())
        return ThromboticRisk::Low;
    return ThromboticRisk::None;
}

void ChirurgiaWindow::setAnalysisDone(bool done)
{
    m_analysisDone = done;
    m_executeButton->setEnabled(done);
    m_compile->setEnabled(done);
}

void ChirurgiaWindow::inputChanged()
{
    // What the analysis read has changed: its suggestion no longer holds, and the plan
    // waits for a new one.
    if (m_analysisDone)
        m_analysis->clear();
    setAnalysisDone(false);
}

void ChirurgiaWindow::selectDoses(int doses, bool withSchedule)
{
    m_doses[doses - 1]->setChecked(true);
    if (withSchedule)
        m_schedule->setText(surgerySchedule(doses));
}

void ChirurgiaWindow::analizza()
{
    setAnalysisDone(false);
    if (!m_services.prompter)
        return;
    AnalysisInputs in;
    in.risk = risk();
    in.weightText = m_weight->text();
    in.heightText = m_height->text();
    in.male = m_patient.male;
    in.ageYears = m_patient.ageYears;
    in.productChosen = m_product.has_value();
    in.units = m_product ? m_product->units() : 0;
    in.productRegimen = m_product ? m_product->therapeuticRegimen : std::nullopt;
    in.dosesADay = m_dosesChosen ? chosenDoses() : 0;
    in.clearanceText = m_clearance->text();
    in.separator = m_services.decimalSeparator;
    const AnalysisOutcome out = ::analizza(in, *m_services.prompter);
    if (!out.done) {
        switch (out.focus) {
        case AnalysisField::Risk:
            m_risks[2]->setFocus();
            break;
        case AnalysisField::Weight:
            m_weight->setFocus();
            break;
        case AnalysisField::Height:
            m_height->setFocus();
            break;
        case AnalysisField::Product:
            m_chosen->setFocus();
            break;
        case AnalysisField::Clearance:
            m_clearance->setFocus();
            break;
        case AnalysisField::None:
            break;
        }
        return;
    }
    if (!m_dosesChosen && out.dosesADay > 0)
        selectDoses(out.dosesADay, true);
    m_analysis->setPlainText(QString(out.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setAnalysisDone(true);
}

void ChirurgiaWindow::esegui()
{
    if (!m_services.prompter)
        return;
    Prompter &prompter = *m_services.prompter;
    if (!m_product) {
        prompter.inform(QStringLiteral("nessun farmaco indicato!"));
        return;
    }
    if (!m_surgery) {
        prompter.inform(QStringLiteral("Indicare il giorno dell'intervento"));
        m_days->setFocus();
        return;
    }
    if (*m_surgery < SurgeryPlan::earliestSurgery(m_today)) {
        prompter.inform(QStringLiteral("Termini temporali indicati non sufficienti: salvo emergenze, bisogna "
                                       "disporre di almeno 6 giorni!"));
        m_days->setFocus();
        return;
    }
    SurgeryChoice choice;
    choice.surgery = *m_surgery;
    choice.product = *m_product;
    choice.productText = m_chosen->text();
    choice.checkOnSurgeryDay = m_checkSurgeryDay->isChecked();
    choice.checkBeforeHeparin = m_checkBefore->isChecked();
    choice.risk = risk();
    choice.highBleedingRisk = m_highBleeding->isChecked();
    choice.dosesADay = chosenDoses();
    choice.schedule = m_schedule->text();
    if (m_execute && m_execute(choice))
        accept();
}

// ---------------------------------------------------------------------------------------
// Menus

void ChirurgiaWindow::aggiornaTabella()
{
    if (!m_services.prompter)
        return;
    if (aggiorna_eparine(*m_services.prompter, m_catalogue, m_millewin)) {
        for (QListWidget *l : m_lists)
            l->clear();
        m_products.clear();
        m_chosen->clear();
        m_product.reset();
        setAnalysisDone(false);
        search(QString());
    }
}

void ChirurgiaWindow::trasferisciAnalisi()
{
    if (m_analysis->toPlainText().isEmpty())
        return;
    AnalysisTextWindow window(m_analysis->toPlainText(), this);
    window.copy();
    window.exec();
}

void ChirurgiaWindow::openHelp(const QString &document)
{
    // A missing document is named by the opener.
    m_services.help(document);
}

void ChirurgiaWindow::dimensioniDefault()
{
    showNormal();
    const QSize least = minimumSizeHint();
    resize(std::max(12000 / TwipsPerPixel, least.width()), std::max(4300 / TwipsPerPixel, least.height()));
}
