/*
 * Builds the next-control dialog: a fixed-pitch list of calendar lines made from inputs.today, an
 * explanation, a large label with the chosen day, and the reset, fatto and annulla buttons. The
 * window starts on the proposal it is given. showProposal sets the list row, m_choice and the
 * texts without running chooseLine, and reset computes a fresh proposal from the stored inputs in
 * the same way. Clicks and key moves in the list go through chooseLine, which refuses days too far
 * from today by falling back to the proposal. fatto copies m_choice into m_result and accepts; any
 * other close clears it.
 */
#include "ControlloWindow.h"
#include "HelpDocuments.h"

#include "DateFormat.h"
#include "Prompter.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Sizes are in twips: 10335 / 15 = 689 and 6465 / 15 = 431 pixels for the designed size.
constexpr int TwipsPerPixel = 15;

} // namespace

ControlloWindow::ControlloWindow(const NextControlInputs &inputs, const NextControlProposal &proposal,
                                 const CalcWindowServices &services, QWidget *parent)
    : QDialog(parent), m_inputs(inputs), m_services(services)
{
    setObjectName(QStringLiteral("controllo"));
    setWindowTitle(QStringLiteral("Velk  - Data del successivo controllo INR"));

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    options->addAction(QStringLiteral("aiuto"), QKeySequence(Qt::Key_F1), this,
                       [this] { m_services.help(QString::fromLatin1(HelpDocuments::NextControl)); });
    // F12 does the same as the fatto button.
    options->addAction(QStringLiteral("accetta"), QKeySequence(Qt::Key_F12), this, &ControlloWindow::fatto);
    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    view->addAction(QStringLiteral("ripristina dimensioni form"), this, &ControlloWindow::restoreSize);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    // With a fixed-pitch font, every character of the calendar lines takes the same width.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setFixedPitch(true);
    m_list->setFont(courier);
    // m_lines keeps the dates behind the rows. Row i of the list is m_lines[i], and chooseLine
    // relies on that.
    m_lines = crea_calendario(inputs.today);
    for (const CalendarLine &line : m_lines)
        m_list->addItem(line.text);
    m_list->setMinimumWidth(260);
    // Both signals lead to chooseLine: a click on the row that is already current fires only
    // itemClicked, and arrow keys fire only currentRowChanged.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseLine(m_list->row(item)); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // -1 comes when the selection is cleared, and that is not a choice.
        if (row >= 0)
            chooseLine(row);
    });
    body->addWidget(m_list);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    m_explanation = new QLabel(this);
    m_explanation->setObjectName(QStringLiteral("Label2"));
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    right->addWidget(m_explanation, 1);
    m_chosenLabel = new QLabel(this);
    m_chosenLabel->setObjectName(QStringLiteral("Label1"));
    QFont large = m_chosenLabel->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    m_chosenLabel->setFont(large);
    m_chosenLabel->setAlignment(Qt::AlignCenter);
    m_chosenLabel->setFrameShape(QFrame::StyledPanel);
    m_chosenLabel->setMinimumHeight(60);
    right->addWidget(m_chosenLabel);

    auto *buttons = new QHBoxLayout;
    auto *reset = new QPushButton(QStringLiteral("reset"), this);
    reset->setObjectName(QStringLiteral("Command1"));
    m_done = new QPushButton(QStringLiteral("fatto"), this);
    m_done->setObjectName(QStringLiteral("Command2"));
    auto *cancel = new QPushButton(QStringLiteral("annulla"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    connect(reset, &QPushButton::clicked, this, &ControlloWindow::calcola_nuova_data);
    connect(m_done, &QPushButton::clicked, this, &ControlloWindow::fatto);
    connect(cancel, &QPushButton::clicked, this, &ControlloWindow::reject);
    for (QPushButton *b : {reset, m_done, cancel})
        buttons->addWidget(b);
    right->addLayout(buttons);

    // The proposal is shown once, when the window is made; activations afterwards (a
    // message box closing) leave the doctor's choice alone.
    showProposal(proposal);
    resize(10335 / TwipsPerPixel, 6465 / TwipsPerPixel);
}

void ControlloWindow::showProposal(const NextControlProposal &proposal)
{
    {
        // Signals are blocked so that moving the row does not run chooseLine, which would replace
        // the proposal's choice and date text with the line's own.
        const QSignalBlocker block(m_list);
        if (proposal.line >= 1 && proposal.line <= m_list->count())
            m_list->setCurrentRow(proposal.line - 1);
        else
            m_list->setCurrentRow(-1);
    }
    // m_choice takes proposal.proposed even when no line is selected, and the label shows
    // proposal.dateText as it comes rather than a date formatted here.
    m_choice = proposal.proposed;
    m_explanation->setText(
        QString(proposal.explanation).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_chosenLabel->setText(proposal.dateText);
    m_done->setFocus();
}

void ControlloWindow::calcola_nuova_data()
{
    // The leading :: calls the free function of the same name with the stored inputs, not this
    // member.
    showProposal(::calcola_nuova_data(m_inputs));
}

void ControlloWindow::chooseLine(int row)
{
    // Rows outside m_lines are ignored.
    if (row < 0 || row >= m_lines.size())
        return;
    const QDate d = m_lines.at(row).date;
    // A day more than MaxControlDays after today is refused: the doctor is told if a prompter is
    // set, and the proposal is shown again. showProposal blocks the list's signals, so this does
    // not re-enter chooseLine.
    if (m_inputs.today.daysTo(d) > MaxControlDays) {
        if (m_services.prompter)
            m_services.prompter->inform(
                QStringLiteral("non sono ammissibili intervalli superiori a 60 giorni"));
        calcola_nuova_data();
        return;
    }
    m_choice = d;
    // m_choice and the label move together; the label uses the S style of formatta_data.
    m_chosenLabel->setText(formatta_data(d, QStringLiteral("S")));
    m_done->setFocus();
}

void ControlloWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Unlike the proposal, focus and scrolling are redone at every show, so the current line is in
    // view whenever the window appears.
    m_done->setFocus();
    if (m_list->currentRow() >= 0)
        m_list->scrollToItem(m_list->currentItem());
}

void ControlloWindow::fatto()
{
    // m_result is set only here; done clears it for any close that is not an accept.
    m_result = m_choice;
    accept();
}

void ControlloWindow::restoreSize()
{
    resize(10335 / TwipsPerPixel, 6465 / TwipsPerPixel);
    // Centres the designed size on the available area of the window's screen, when there is one.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void ControlloWindow::done(int result)
{
    if (result != QDialog::Accepted)
        m_result.reset(); // "annulla", Esc, the close box: the calculation is cancelled
    // The placement is saved on every close.
    m_services.savePlacement(*this);
    QDialog::done(result);
}
