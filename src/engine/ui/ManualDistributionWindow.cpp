/*
 * Builds and runs the manual weekly distribution dialog: a grid of seven day columns, each a radio
 * group of dose rows plus a vitamin-K drops box, with ">>" buttons per row, an exact or periodic
 * mode switch, a read-only weekly total and a list of candidate control dates. Every edit ends in
 * calcola_dose, which rebuilds the ManualWeek::Week from the widgets through week() and shows
 * ManualWeek::weeklyDose. On the first show activate loads the proposed pattern and the proposed
 * control day; after that the widgets alone hold the state. procedi checks the control day and the
 * total, fills m_answer and accepts, while done clears m_answer on any other close and saves the
 * window placement.
 */
#include "ManualDistributionWindow.h"
#include "HelpDocuments.h"

#include "DateFormat.h"
#include "DecimalKeyFilter.h"
#include "DoseEntry.h"
#include "NextControl.h"
#include "NumberFormat.h"
#include "Prompter.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// Sizes here are given in twips and divided by this to get pixels, so 12000 x 9000 twips become
// 800 x 600 pixels.
constexpr int TwipsPerPixel = 15;
constexpr int Rows = ManualWeek::RowCount;

const char *const Tips[Rows] = {"sospesa",
                                "un quarto",
                                "mezza compressa",
                                "tre quarti",
                                "una compressa",
                                "una intera + 1/4 di compressa",
                                "una intera + 1/2 di compressa",
                                "una intera + 3/4 di compressa",
                                "due compresse",
                                "due intere + 1/4 di compressa",
                                "due intere + 1/2 compressa",
                                "due intere + 3/4 di compressa",
                                "tre compresse",
                                "tre intere + 1/4 di compressa",
                                "tre intere + 1/2 compressa",
                                "tre intere + 3/4 di compressa",
                                "quattro compresse"};

// Warfarin rows are quarters of a tablet: row 5 gives 0.25 * 5 = "1.25". Acenocoumarol rows are
// whole mg: row 4 gives "4.00" and row 12 gives "12.0", so every caption keeps four characters.
QString rowCaption(DrugKind drug, int row)
{
    if (drug == DrugKind::Warfarin)
        return QString::number(0.25 * row, 'f', 2); // tablets of 5 mg
    return row < 10 ? QString::number(row) + QStringLiteral(".00")
                    : QString::number(row) + QStringLiteral(".0");
}

QString weekdayAbbreviation(const QDate &date)
{
    static const char *const names[] = {" DOM", " LUN", " MAR", " MER", " GIO", " VEN", " SAB"};
    // QDate::dayOfWeek runs from 1 (Monday) to 7 (Sunday); modulo 7 sends Sunday to 0, matching a
    // table that starts with Sunday.
    return QString::fromLatin1(names[date.dayOfWeek() % 7]);
}

} // namespace

ManualDistributionWindow::ManualDistributionWindow(const ManualDistributionRequest &request,
                                                   const CalcWindowServices &services, QWidget *parent)
    : QDialog(parent), m_request(request), m_services(services)
{
    const bool warfarin = request.drug == DrugKind::Warfarin;
    setObjectName(warfarin ? QStringLiteral("manual_stp_w") : QStringLiteral("manual_stp_a"));
    QString caption =
        warfarin ? QStringLiteral("   input manuale dose warfarin")
                 : QStringLiteral(" 8.3 - MODULO IMMISSIONE DOSE  ACENOCUMAROLO  SETTATA DAL MEDICO");
    if (!request.patient_name.trimmed().isEmpty())
        caption += QLatin1Char(' ') + request.patient_name.trimmed();
    setWindowTitle(caption);
    // The answer starts as a cancellation, so closing before any button leaves no pattern; procedi
    // and ripristina overwrite it.
    m_answer.outcome = ManualDistributionAnswer::Outcome::Cancel;

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    options->addAction(QStringLiteral("forza dose e compila senza calcolo"), QKeySequence(Qt::Key_F7), this,
                       [] {});
    options->addAction(QStringLiteral("accetta dose e prosegui il calcolo"), QKeySequence(Qt::Key_F6), this,
                       &ManualDistributionWindow::procedi);
    options->addAction(QStringLiteral("chiudi"), QKeySequence(Qt::Key_F12), this,
                       &ManualDistributionWindow::procedi);
    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    view->addAction(QStringLiteral("ripristina dimensioni form"), this,
                    &ManualDistributionWindow::restoreSize);
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("usare questo modulo"), QKeySequence(Qt::Key_F1), this,
                    [this] { m_services.help(QString::fromLatin1(HelpDocuments::DoseEntry)); });
    help->addAction(QStringLiteral("immissione dei dati"), this,
                    [this] { m_services.help(QString::fromLatin1(HelpDocuments::DoseTyping)); });

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 3);
    // Grid layout: row 0 holds the day captions, rows 1 to Rows the dose options and row Rows+1
    // the drops boxes; columns 0 to 6 are the days and column 7 the ">>" buttons.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    left->addLayout(grid);

    // the rows of whole tablets stand out, behind the buttons
    for (int row = 0; row < Rows; row += 4) {
        // Bands go on rows 0, 4, 8 and so on, which are the whole-tablet rows of warfarin, and
        // span all eight columns. They are created before the radio buttons, so they are lower
        // siblings and are drawn beneath them.
        auto *band = new QFrame(this);
        band->setAutoFillBackground(true);
        QPalette p = band->palette();
        p.setColor(QPalette::Window, QColor(255, 244, 200));
        band->setPalette(p);
        grid->addWidget(band, row + 1, 0, 1, 8);
    }

    // One validator serves all seven drops boxes: zero to two digits, so an empty box is accepted
    // and reads as 0 through toInt.
    auto *dropsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), this);
    for (int day = 0; day < 7; ++day) {
        m_captions[day] = new QLabel(this);
        m_captions[day]->setObjectName(QStringLiteral("Label4_%1").arg(day + 1));
        m_captions[day]->setAlignment(Qt::AlignCenter);
        QFont f = m_captions[day]->font();
        f.setBold(true);
        m_captions[day]->setFont(f);
        grid->addWidget(m_captions[day], 0, day);
        // m_columns gathers the caption, the options and the drops box of the day, so
        // calcola_alterna can hide a whole column at once.
        m_columns[day] << m_captions[day];
        m_days[day] = new QButtonGroup(this);
        for (int row = 0; row < Rows; ++row) {
            auto *option = new QRadioButton(rowCaption(request.drug, row), this);
            option->setObjectName(QStringLiteral("Option%1_%2").arg(day + 1).arg(row));
            option->setToolTip(QString::fromUtf8(Tips[row]));
            // without quarter tablets of warfarin the quarter rows cannot be chosen
            option->setEnabled(!(warfarin && request.no_quarters && row % 2 == 1));
            // The button id is the row number, so checkedId() in week() gives the row directly.
            m_days[day]->addButton(option, row);
            grid->addWidget(option, row + 1, day);
            m_columns[day] << option;
        }
        // A user click has already checked the button; clickRow still runs, to clear the drops on
        // a day that now takes tablets and to refresh the total.
        connect(m_days[day], &QButtonGroup::idClicked, this, [this, day](int row) {
            clickRow(day, row);
            m_services.cue(1);
        });
        m_drops[day] = new QLineEdit(QStringLiteral("0"), this);
        m_drops[day]->setObjectName(QStringLiteral("Text1_%1").arg(day + 1));
        m_drops[day]->setToolTip(QStringLiteral("gocce di vit. K"));
        m_drops[day]->setMaxLength(2);
        m_drops[day]->setValidator(dropsOnly);
        m_drops[day]->setMaximumWidth(40);
        m_drops[day]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_drops[day], Rows + 1, day, Qt::AlignHCenter);
        m_columns[day] << m_drops[day];
        // setDrops changes the text programmatically, and that fires this signal as well, so
        // dropsChanged runs on every change of the text, not only on typing.
        connect(m_drops[day], &QLineEdit::textChanged, this, [this, day] { dropsChanged(day); });
    }
    auto *all = new QLabel(QStringLiteral("ALL"), this);
    all->setAlignment(Qt::AlignCenter);
    grid->addWidget(all, 0, 7);
    for (int row = 0; row < Rows; ++row) {
        auto *button = new QPushButton(QStringLiteral(">>"), this);
        button->setObjectName(QStringLiteral("ALL_%1").arg(row));
        button->setAutoDefault(false);
        button->setMaximumWidth(36);
        // Uses the same rule as the option buttons, so ">>" on a quarter row is unavailable when
        // quarters are off.
        button->setEnabled(!(warfarin && request.no_quarters && row % 2 == 1));
        connect(button, &QPushButton::clicked, this, [this, row] { selectRowForAll(row); });
        grid->addWidget(button, row + 1, 7);
    }
    grid->addWidget(new QLabel(QStringLiteral("gocce"), this), Rows + 1, 7, Qt::AlignCenter);

    auto *modes = new QHBoxLayout;
    m_exact = new QRadioButton(QStringLiteral("distribuzione settimanale esatta"), this);
    m_exact->setObjectName(QStringLiteral("Option9_0"));
    m_exact->setToolTip(QStringLiteral("modalità ordinaria sequenziale"));
    m_periodic = new QRadioButton(QStringLiteral("periodicità sui primi"), this);
    m_periodic->setObjectName(QStringLiteral("Option9_1"));
    m_periodic->setToolTip(QStringLiteral("setta modalità periodica"));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("Combo1"));
    m_period->setToolTip(QStringLiteral("periodo in giorni"));
    m_period->addItems({QStringLiteral("2"), QStringLiteral("3")});
    m_period->setCurrentIndex(0);
    m_period->setEnabled(false);
    connect(m_exact, &QRadioButton::clicked, this, [this] { calcola_normale(); });
    connect(m_periodic, &QRadioButton::clicked, this, [this] { calcola_alterna(); });
    // A change of period recomputes only while the periodic mode is on.
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] {
        if (m_periodic->isChecked())
            calcola_alterna();
    });
    modes->addWidget(m_exact);
    modes->addWidget(m_periodic);
    modes->addWidget(m_period);
    modes->addWidget(new QLabel(QStringLiteral("giorni"), this));
    modes->addStretch(1);
    left->addLayout(modes);
    // the rows count tablets of 5 mg for warfarin but mg for acenocoumarol: the caption
    // says which
    auto *units = new QLabel(
        warfarin ? QStringLiteral("dosaggi espressi in compresse da 5 mg di warfarin e relative frazioni")
                 : QStringLiteral("dosaggi espressi in mg di acenocumarolo"),
        this);
    units->setObjectName(QStringLiteral("Label2"));
    QFont unitsFont = units->font();
    unitsFont.setBold(true);
    units->setFont(unitsFont);
    left->addWidget(units);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 2);
    // This starting text is replaced on the first show, when activate reaches calcola_dose through
    // calcola_normale.
    m_total = new QLineEdit(QStringLiteral("100,00"), this);
    m_total->setObjectName(QStringLiteral("Text2"));
    m_total->setMaxLength(6);
    m_total->setAlignment(Qt::AlignCenter);
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    m_total->setFont(big);
    m_total->setEnabled(warfarin);
    // The total is the sum of the days set: shown, not typed (Enter still proceeds).
    m_total->setReadOnly(true);
    new DecimalKeyFilter(m_total, m_services, 2, [this] { procedi(); });
    right->addWidget(new QLabel(QStringLiteral("dose settimanale (mg)"), this));
    right->addWidget(m_total);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    for (int i = 1; i <= ManualWeek::candidateDays(request.drug); ++i) {
        const QDate d = request.start_date.addDays(i);
        m_dates << d;
        m_list->addItem(QString::number(i) + QLatin1Char('\t') + formatta_data(d, QStringLiteral("S")));
    }
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseLine(m_list->row(item)); });
    right->addWidget(m_list, 1);
    m_chosenLabel = new QLabel(this);
    m_chosenLabel->setObjectName(QStringLiteral("Label1"));
    m_chosenLabel->setAlignment(Qt::AlignCenter);
    m_chosenLabel->setFrameShape(QFrame::StyledPanel);
    QFont dateFont = m_chosenLabel->font();
    dateFont.setBold(true);
    dateFont.setPointSizeF(dateFont.pointSizeF() * 1.4);
    m_chosenLabel->setFont(dateFont);
    right->addWidget(m_chosenLabel);

    // Table of the three right-hand buttons and their member slots. "annulla procedura" goes to
    // reject, which reaches done with Rejected and so clears the answer.
    const struct {
        const char *name;
        QString caption;
        void (ManualDistributionWindow::*slot)();
    } buttons[] = {
        {"Command1", QStringLiteral("procedi come indicato"), &ManualDistributionWindow::procedi},
        {"Command2",
         warfarin ? QStringLiteral("ripristina calcolo automatico")
                  : QStringLiteral("ripristina dose calcolata"),
         &ManualDistributionWindow::ripristina},
        {"Command3", QStringLiteral("annulla procedura"), &ManualDistributionWindow::reject},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.slot);
        right->addWidget(button);
    }

    // State before the first show: weekday captions, exact mode and row 0 checked for every day,
    // so each group starts with a checked button.
    labelColumns();
    m_exact->setChecked(true);
    for (int day = 0; day < 7; ++day)
        m_days[day]->button(0)->setChecked(true);
    // 12000 and 9000 twips make an 800 x 600 pixel window; restoreSize uses the same size.
    resize(12000 / TwipsPerPixel, 9000 / TwipsPerPixel);
}

QString ManualDistributionWindow::tag() const
{
    return m_request.drug == DrugKind::Warfarin ? QStringLiteral("man_stp_w") : QStringLiteral("man_stp_a");
}

void ManualDistributionWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_activated)
        activate();
}

void ManualDistributionWindow::activate()
{
    // Once, when the window first shows: later activations (after a message box) keep
    // what the doctor set.
    m_activated = true;
    m_services.write(QStringLiteral(">[") + tag() + QStringLiteral(":frm_activate] modulo aperto"));
    m_period->setEnabled(false);
    // The proposed control day is set first, so m_choice holds a date before anything can reach
    // procedi.
    calcola_nuova_data();
    if (m_request.proposed_pattern.isEmpty() && m_services.prompter)
        m_services.prompter->inform(QStringLiteral("dose non presente nella tabella"));
    // The proposal is loaded with setChecked rather than clickRow, so the rows do not clear the
    // drops set next. Each setDrops that changes a text runs dropsChanged, which may switch to
    // exact mode and disable the periodic option.
    const ManualWeek::Week proposal = ManualWeek::parse(m_request.proposed_pattern);
    for (int day = 0; day < 7; ++day) {
        m_days[day]->button(proposal.days[day].row)->setChecked(true);
        setDrops(day, proposal.days[day].drops);
    }
    m_services.cue(2);
    // Exact mode is forced whatever the proposal; calcola_normale then shows all columns again and
    // computes the first total.
    m_exact->setChecked(true);
    calcola_normale();
}

void ManualDistributionWindow::labelColumns()
{
    for (int day = 0; day < 7; ++day)
        m_captions[day]->setText(weekdayAbbreviation(m_request.start_date.addDays(day)));
}

ManualWeek::Week ManualDistributionWindow::week() const
{
    ManualWeek::Week w;
    for (int day = 0; day < 7; ++day) {
        // checkedId is -1 when no button of the group is checked, and qMax turns that into row 0.
        // An empty drops box gives 0 through toInt.
        w.days[day].row = qMax(0, m_days[day]->checkedId());
        w.days[day].drops = m_drops[day]->text().toInt();
    }
    // The period is 2 or 3, taken from the combo, in periodic mode, and 0 for the exact week.
    w.period = m_periodic->isChecked() ? m_period->currentText().toInt() : 0;
    return w;
}

bool ManualDistributionWindow::vitaminK() const
{
    return ManualWeek::givesVitaminK(week());
}

void ManualDistributionWindow::calcola_dose()
{
    // The total is formatted by NumberFormat::general with the services' decimal separator.
    m_total->setText(
        NumberFormat::general(ManualWeek::weeklyDose(m_request.drug, week()), m_services.decimalSeparator));
}

void ManualDistributionWindow::calcola_nuova_data()
{
    // the control day the tables' interval gives, off a weekend as the next-control
    // window would move it
    const NextControlInputs inputs{m_request.start_date, m_request.interval_days, {},
                                   m_request.vitk_alert, m_request.very_high_inr, m_request.always_available};
    // The global-scope qualifier is needed because, inside this member, the plain name would find
    // the member itself rather than the free function.
    const QDate p = ::calcola_nuova_data(inputs).proposed;
    const qint64 line = m_request.start_date.daysTo(p);
    m_list->setCurrentRow(line >= 1 && line <= m_list->count() ? int(line) - 1 : -1);
    m_choice = p;
    m_chosenLabel->setText(formatta_data(p, QStringLiteral("S")));
}

void ManualDistributionWindow::calcola_alterna()
{
    m_period->setEnabled(true);
    const int period = m_period->currentText().toInt();
    for (int day = 0; day < 7; ++day) {
        // Period 2 keeps columns 0 and 1, and period 3 keeps column 2 as well. Hidden columns keep
        // their checked rows and drops, and week() still reads all seven days.
        const bool shown = day < 2 || (day == 2 && period == 3);
        for (QWidget *w : m_columns[day])
            w->setVisible(shown);
        // In this mode the visible columns are labelled "day 1" to "day 3" instead of weekday
        // names; calcola_normale restores the weekday names through labelColumns.
        if (day < 3)
            m_captions[day]->setText(QStringLiteral("day %1").arg(day + 1));
    }
    calcola_dose();
}

void ManualDistributionWindow::calcola_normale()
{
    m_period->setEnabled(false);
    for (int day = 0; day < 7; ++day)
        for (QWidget *w : m_columns[day])
            w->setVisible(true);
    labelColumns();
    calcola_dose();
}

void ManualDistributionWindow::setPeriod(int period)
{
    // 2 maps to combo index 0 and 3 to index 1. Any other value, 0 included, selects the exact
    // week.
    if (period == 2 || period == 3) {
        // While drops are set the periodic option is disabled, and the request is ignored, leaving
        // the current mode.
        if (!m_periodic->isEnabled())
            return;
        // If periodic mode is already on, this index change fires calcola_alterna through
        // currentIndexChanged; the explicit call below covers the switch from exact mode.
        m_period->setCurrentIndex(period == 2 ? 0 : 1);
        m_periodic->setChecked(true);
        calcola_alterna();
    } else {
        m_exact->setChecked(true);
        calcola_normale();
    }
}

void ManualDistributionWindow::setDrops(int day, int drops)
{
    m_drops[day]->setText(QString::number(drops));
}

void ManualDistributionWindow::dropsChanged(int day)
{
    // The periodic option comes back only when no other day has drops: with drops on Monday and
    // Wednesday, clearing Monday leaves it disabled.
    bool others = false;
    for (int d = 0; d < 7; ++d)
        if (d != day && m_drops[d]->text().toInt() > 0)
            others = true;
    if (!others)
        m_periodic->setEnabled(true);
    QFont f = m_drops[day]->font();
    // A day with drops becomes a suspended day, and the exact week is forced while drops are set.
    // setChecked does not emit idClicked, so clickRow does not run here and the drops stay.
    if (m_drops[day]->text().toInt() > 0) {
        f.setBold(true);
        m_drops[day]->setStyleSheet(QStringLiteral("color: red;"));
        m_days[day]->button(0)->setChecked(true); // vitamin K on a suspended day
        m_exact->setChecked(true);
        m_periodic->setEnabled(false);
        calcola_normale();
    } else {
        f.setBold(false);
        m_drops[day]->setStyleSheet(QString());
        calcola_dose();
    }
    m_drops[day]->setFont(f);
}

void ManualDistributionWindow::clickRow(int day, int row)
{
    // An out-of-range day or row is ignored, and so is a disabled row, so a quarter row leaves the
    // days untouched when quarters are off.
    if (day < 0 || day > 6 || row < 0 || row >= Rows)
        return;
    QAbstractButton *option = m_days[day]->button(row);
    if (!option->isEnabled())
        return;
    option->setChecked(true);
    // a day that takes tablets is no longer a suspended day with vitamin K
    if (row != 0 && m_drops[day]->text().toInt() > 0)
        setDrops(day, 0);
    // When drops were cleared, dropsChanged has already recomputed the total; this call covers a
    // day that had no drops to clear.
    calcola_dose();
}

void ManualDistributionWindow::selectRowForAll(int row)
{
    // Each day goes through clickRow, so any day with drops loses them when row is not 0.
    for (int day = 0; day < 7; ++day)
        clickRow(day, row);
}

void ManualDistributionWindow::chooseLine(int row)
{
    // row indexes m_dates, which matches the list line by line.
    if (row < 0 || row >= m_dates.size())
        return;
    const QDate d = m_dates.at(row);
    // The refusal depends on the vitamin-K state at this moment. A refused day sends both the list
    // selection and m_choice back to the proposed day, rather than leaving the clicked line.
    const QString refusal = ManualWeek::controlDayRefusal(m_request.start_date, d, vitaminK());
    if (!refusal.isEmpty()) {
        if (m_services.prompter)
            m_services.prompter->inform(refusal);
        calcola_nuova_data();
        return;
    }
    m_choice = d;
    m_chosenLabel->setText(formatta_data(d, QStringLiteral("S")));
}

void ManualDistributionWindow::procedi()
{
    // vitamin K asks for a control within a week, however the day was reached
    const QString refusal = ManualWeek::controlDayRefusal(m_request.start_date, m_choice, vitaminK());
    // A refusal keeps the window open with everything as the doctor set it.
    if (!refusal.isEmpty()) {
        if (m_services.prompter)
            m_services.prompter->inform(refusal);
        return;
    }
    // The weekly dose is the sum of the days set, whatever the box was made to say.
    const float total = ManualWeek::weeklyDose(m_request.drug, week());
    // Over the drug's limit the window stays open with a message, and nothing is written to
    // m_answer.
    if (total > DoseEntry::limit(m_request.drug)) {
        if (m_services.prompter)
            m_services.prompter->inform(DoseEntry::limitMessage(m_request.drug));
        return;
    }
    m_answer.outcome = ManualDistributionAnswer::Outcome::Proceed;
    m_answer.new_dose = total;
    m_answer.week_pattern = ManualWeek::pattern(m_request.drug, week());
    m_answer.next_control = m_choice;
    // The days are counted from the request's today when it carries a valid date, and otherwise
    // from the services' today, to the chosen control day, with the request's extra_days passed
    // along.
    m_answer.manual_days = ManualWeek::scheduleDays(
        m_request.today.isValid() ? m_request.today : m_services.today(), m_choice, m_request.extra_days);
    m_services.write(QStringLiteral(">[man_stp_w:cmd1_click] variazioni impostate e chiusura modulo"));
    // accept reaches done with Accepted, which keeps the answer filled above.
    accept();
}

void ManualDistributionWindow::ripristina()
{
    // The answer is reset first, so no dose, pattern or date from an earlier state goes along with
    // the restore request.
    m_answer = ManualDistributionAnswer{};
    m_answer.outcome = ManualDistributionAnswer::Outcome::RestoreAutomatic;
    m_services.write(QStringLiteral(">[man_stp_w:cmd2_click] richiesto annullamento"));
    accept();
}

void ManualDistributionWindow::restoreSize()
{
    // Moves the window to the top-left corner as well as resizing it to 800 x 600.
    setGeometry(0, 0, 12000 / TwipsPerPixel, 9000 / TwipsPerPixel);
}

void ManualDistributionWindow::done(int result)
{
    // Only "procedi come indicato" hands over a pattern; anything else leaves none.
    if (result != QDialog::Accepted)
        m_answer = ManualDistributionAnswer{};
    // The placement is saved on every close, accepted or not, before QDialog::done hides the
    // window.
    m_services.savePlacement(*this);
    QDialog::done(result);
}
