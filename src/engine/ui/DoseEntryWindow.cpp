/*
 * Builds the weekly dose entry dialog for warfarin or acenocoumarol: seven day columns of radio
 * rows, one QButtonGroup per day with the row as id, an ALL column, a total box and two averaging
 * checkboxes. Every row or checkbox change runs calcola_dose, which gets the total from
 * DoseEntry::weeklyDose over rows() and average() and rewrites the box. A typed total therefore
 * lasts only until the next click. ok reads the box into m_result and refuses totals over
 * DoseEntry::limit. For acenocoumarol, F6 and F12 run acceptWithoutLimit instead. Cancel, Esc and
 * the close box clear the result, and the placement is saved on every close.
 */
#include "DoseEntryWindow.h"
#include "HelpDocuments.h"

#include "DecimalKeyFilter.h"
#include "NumberFormat.h"
#include "Prompter.h"
#include "TabletPicture.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Sizes are in twips, divided by 15 to get pixels.
constexpr int TwipsPerPixel = 15;

// Sunday comes first, indexed by dayOfWeek() % 7 as computed below.
const char *const DayNames[7] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};

// Row 0 is the largest dose and the last row is "sospesa". Each table has RowCount entries, so one
// row index picks both the caption and the tip.
const char *const WarfarinCaptions[DoseEntry::RowCount] = {
    "3.00", "2.75", "2.50", "2.25", "2.00", "1.75", "1.50", "1.25", "1.00", "0.75", "0.50", "0.25", "0.00"};
const char *const WarfarinTips[DoseEntry::RowCount] = {"tre compresse",
                                                       "due intere + 3/4 di compressa",
                                                       "due intere + 1/2 compressa",
                                                       "due intere + 1/4 di compressa",
                                                       "due compresse",
                                                       "una intera + 3/4 di compressa",
                                                       "una intera + 1/2 di compressa",
                                                       "una intera + 1/4 di compressa",
                                                       "una compressa",
                                                       "tre quarti",
                                                       "mezza compressa",
                                                       "un quarto",
                                                       "sospesa"};
const char *const AcenocoumarolCaptions[DoseEntry::RowCount] = {
    "12.0", "11.0", "10.0", "9.00", "8.00", "7.00", "6.00", "5.00", "4.00", "3.00", "2.00", "1.00", "0.00"};
const char *const AcenocoumarolTips[DoseEntry::RowCount] = {"dodici milligrammi",
                                                            "undici milligrammi",
                                                            "dieci milligrammi",
                                                            "nove milligrammi",
                                                            "otto milligrammi",
                                                            "sette milligrammi",
                                                            "sei milligrammi",
                                                            "cinque milligrammi",
                                                            "quattro milligrammi",
                                                            "tre milligrammi",
                                                            "due milligrammi",
                                                            "un milligrammo",
                                                            "sospesa"};

} // namespace

DoseEntryWindow::DoseEntryWindow(DrugKind drug, bool no_quarters, const CalcWindowServices &services,
                                 QWidget *parent)
    : QDialog(parent), m_drug(drug), m_noQuarters(no_quarters), m_services(services)
{
    const bool warfarin = drug == DrugKind::Warfarin;
    setObjectName(warfarin ? QStringLiteral("dose_w") : QStringLiteral("dose_a"));
    setWindowTitle(warfarin ? QStringLiteral("Velk 8.5 - MODULO IMMISSIONE DOSE SETTIMANALE WARFARIN")
                            : QStringLiteral("Velk 8.5  - MODULO IMMISSIONE DOSE SETTIMANALE ACENOCUMAROLO"));

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    options->addAction(QStringLiteral("forza dose e compila senza calcolo"), QKeySequence(Qt::Key_F7), this,
                       [] {});
    if (warfarin) {
        options->addAction(QStringLiteral("accetta dose e prosegui il calcolo"), QKeySequence(Qt::Key_F6),
                           this, &DoseEntryWindow::ok);
        options->addAction(QStringLiteral("chiudi"), QKeySequence(Qt::Key_F12), this, &DoseEntryWindow::ok);
    } else {
        options->addAction(QStringLiteral("accetta dose e prosegui il calcolo"), QKeySequence(Qt::Key_F6),
                           this, &DoseEntryWindow::acceptWithoutLimit);
        options->addAction(QStringLiteral("chiudi"), QKeySequence(Qt::Key_F12), this,
                           &DoseEntryWindow::acceptWithoutLimit);
    }
    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    view->addAction(warfarin ? QStringLiteral("ripristina dimensioni form")
                             : QStringLiteral("rirpistina dimensioni form"),
                    this, &DoseEntryWindow::restoreSize);
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("usare questo modulo"), QKeySequence(Qt::Key_F1), this,
                    [this] { m_services.help(QString::fromLatin1(HelpDocuments::DoseEntry)); });
    help->addAction(QStringLiteral("immissione dei dati"), this,
                    [this] { m_services.help(QString::fromLatin1(HelpDocuments::DoseTyping)); });

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(1);
    body->addLayout(grid, 1);

    // the rows of whole tablets stand out, behind the buttons
    for (int row : {0, 4, 8}) {
        auto *band = new QFrame(this);
        band->setAutoFillBackground(true);
        QPalette p = band->palette();
        p.setColor(QPalette::Window, QColor(255, 244, 200));
        band->setPalette(p);
        // The band goes in row + 1 because grid row 0 holds the day captions. Each band spans the
        // seven days and the ALL column.
        grid->addWidget(band, row + 1, 0, 1, 8);
    }

    // Qt numbers Monday 1 to Sunday 7, so % 7 makes Sunday 0 to match DayNames, e.g. 7 % 7 = 0
    // gives DOM.
    const int today = m_services.today().dayOfWeek() % 7; // Sunday 0
    for (int day = 0; day < 7; ++day) {
        auto *caption = new QLabel(QString::fromLatin1(DayNames[day]), this);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(day));
        caption->setAlignment(Qt::AlignCenter);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        if (day == today)
            caption->setStyleSheet(QStringLiteral("color: #8b0000;"));
        grid->addWidget(caption, 0, day);
        // The row index is the button id, so checkedId gives the row and button(row) gives the
        // option.
        m_days[day] = new QButtonGroup(this);
        for (int row = 0; row < DoseEntry::RowCount; ++row) {
            auto *option = new QRadioButton(
                QString::fromLatin1(warfarin ? WarfarinCaptions[row] : AcenocoumarolCaptions[row]), this);
            option->setObjectName(QStringLiteral("Option%1_%2").arg(day + 1).arg(row));
            option->setToolTip(QString::fromUtf8(warfarin ? WarfarinTips[row] : AcenocoumarolTips[row]));
            if (warfarin)
                option->setIcon(tabletPicture(4 * 3 - row));
            // Rows that the drug and no_quarters rule out are shown but disabled.
            option->setEnabled(DoseEntry::rowAllowed(drug, no_quarters, row));
            m_days[day]->addButton(option, row);
            grid->addWidget(option, row + 1, day);
        }
        // idClicked fires for clicks only, not for setChecked, so the cue plays only on the
        // doctor's own clicks; selectRow recomputes by itself.
        connect(m_days[day], &QButtonGroup::idClicked, this, [this] {
            calcola_dose();
            m_services.cue(1);
        });
    }
    auto *all = new QLabel(QStringLiteral("ALL"), this);
    all->setAlignment(Qt::AlignCenter);
    grid->addWidget(all, 0, 7);
    for (int row = 0; row < DoseEntry::RowCount; ++row) {
        auto *button = new QPushButton(QStringLiteral("<<"), this);
        button->setObjectName(QStringLiteral("ALL_%1").arg(row));
        // Off, so that a << button with focus does not take Enter.
        button->setAutoDefault(false);
        button->setMaximumWidth(36);
        // a row that no day may take is not offered for all of them either
        button->setEnabled(DoseEntry::rowAllowed(drug, no_quarters, row));
        connect(button, &QPushButton::clicked, this, [this, row] { selectRowForAll(row); });
        grid->addWidget(button, row + 1, 7);
    }

    auto *right = new QVBoxLayout;
    body->addLayout(right);
    // The starting text is replaced by calcola_dose at the end of the constructor. At most 6
    // characters fit.
    m_total = new QLineEdit(QStringLiteral("100,00"), this);
    m_total->setObjectName(QStringLiteral("Text2"));
    m_total->setMaxLength(6);
    m_total->setAlignment(Qt::AlignCenter);
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2.2);
    m_total->setFont(big);
    m_total->setMaximumWidth(170);
    m_total->setToolTip(QStringLiteral("dose settimanale in mg"));
    // Here a second separator plays cue 2 and Enter runs ok(). Minus is left off, so a negative
    // total cannot be typed.
    new DecimalKeyFilter(m_total, m_services, 2, [this] { ok(); });
    right->addWidget(new QLabel(QStringLiteral("mg/settimana"), this), 0, Qt::AlignHCenter);
    right->addWidget(m_total);
    right->addStretch(1);

    m_twoDays =
        new QCheckBox(warfarin ? QStringLiteral("imposta dose sulla  media dei  primi due giorni DOM LUN")
                               : QStringLiteral("imposta dose sulla media dei primi 2 giorni  DOM - LUN"),
                      this);
    m_twoDays->setObjectName(QStringLiteral("Check1"));
    m_threeDays = new QCheckBox(
        warfarin ? QStringLiteral("imposta dose sulla  media dei  primi tre giorni DOM LUN MAR")
                 : QStringLiteral("imposta dose sulla media dei primi 3 giorni DOM - LUN - MAR"),
        this);
    m_threeDays->setObjectName(QStringLiteral("Check2"));
    // The checkboxes exclude each other: checking one unchecks the other, whose handler then
    // recomputes too. With both off, the total is taken over the whole week.
    connect(m_twoDays, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_threeDays->setChecked(false);
        calcola_dose();
    });
    connect(m_threeDays, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_twoDays->setChecked(false);
        calcola_dose();
    });
    outer->addWidget(m_twoDays);
    outer->addWidget(m_threeDays);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    // No auto-default, so OK and Cancel do not take Enter just by having focus.
    okButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &DoseEntryWindow::ok);
    connect(cancel, &QPushButton::clicked, this, &DoseEntryWindow::reject);
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    // Every day starts on DefaultRow, and the first total is computed from those choices.
    for (int day = 0; day < 7; ++day)
        m_days[day]->button(DoseEntry::DefaultRow)->setChecked(true);
    calcola_dose();
}

std::array<int, 7> DoseEntryWindow::rows() const
{
    std::array<int, 7> r{};
    for (int day = 0; day < 7; ++day)
        r[day] = m_days[day]->checkedId();
    return r;
}

DoseEntry::Average DoseEntryWindow::average() const
{
    if (m_twoDays->isChecked())
        return DoseEntry::Average::FirstTwoDays;
    if (m_threeDays->isChecked())
        return DoseEntry::Average::FirstThreeDays;
    return DoseEntry::Average::Week;
}

void DoseEntryWindow::calcola_dose()
{
    // The result overwrites whatever was typed in the box.
    const float dose = DoseEntry::weeklyDose(m_drug, rows(), average());
    m_total->setText(NumberFormat::general(dose, m_services.decimalSeparator));
}

float DoseEntryWindow::shownDose() const
{
    // ok and acceptWithoutLimit take the dose from the box text, so a typed total counts just as a
    // computed one does.
    return float(NumberFormat::parseOrZero(m_total->text()));
}

void DoseEntryWindow::selectRow(int day, int row)
{
    // Days or rows out of range are ignored.
    if (day < 0 || day > 6 || row < 0 || row >= DoseEntry::RowCount)
        return;
    QAbstractButton *option = m_days[day]->button(row);
    // A disabled row is skipped, so ALL leaves the days that may not take it as they were.
    if (!option->isEnabled())
        return;
    option->setChecked(true);
    calcola_dose();
}

void DoseEntryWindow::selectRowForAll(int row)
{
    // Each day recomputes the total once, seven runs in all.
    for (int day = 0; day < 7; ++day)
        selectRow(day, row);
}

void DoseEntryWindow::ok()
{
    const float dose = shownDose();
    // Over the limit, the doctor is told if a prompter is set, and the window stays open with the
    // total as typed.
    if (dose > DoseEntry::limit(m_drug)) {
        if (m_services.prompter)
            m_services.prompter->inform(DoseEntry::limitMessage(m_drug));
        return;
    }
    // A total of zero or less still closes the window as accepted, but with no dose.
    m_result = dose > 0 ? std::optional<float>(dose) : std::nullopt;
    accept();
}

void DoseEntryWindow::acceptWithoutLimit()
{
    // the days alone never reach the limit: 7 x 12 mg
    calcola_dose();
    // The box is read after the recount, so a typed total is dropped here, unlike in ok.
    const float dose = shownDose();
    m_result = dose > 0 ? std::optional<float>(dose) : std::nullopt;
    accept();
}

void DoseEntryWindow::restoreSize()
{
    // Moves the window to 0,0 as well as resizing it: 613 by 588 pixels for warfarin, 605 by 518
    // otherwise.
    if (m_drug == DrugKind::Warfarin)
        setGeometry(0, 0, 9195 / TwipsPerPixel, 8820 / TwipsPerPixel);
    else
        setGeometry(0, 0, 9075 / TwipsPerPixel, 7770 / TwipsPerPixel);
}

void DoseEntryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_result is cleared at each show, so a window shown again has no dose until it is accepted.
    m_result.reset();
    if (m_drug == DrugKind::Warfarin)
        m_services.cue(2);
    else
        calcola_dose(); // the selections kept from the last opening make the total again
}

void DoseEntryWindow::done(int result)
{
    if (result != QDialog::Accepted)
        m_result.reset(); // Cancel, Esc, the close box: the dose stays as it was
    // The placement is saved on every close, accepted or not.
    m_services.savePlacement(*this);
    QDialog::done(result);
}
