/*
 * Builds and runs the dose confirmation dialog, which shows the proposed weekly variation with its
 * explanation, lets the doctor change that variation, and records a ConfirmationAnswer. The answer
 * starts as a refusal that carries the request's variation and re-entry flag. Each choice button
 * goes through finish, which stores the choice with the edited variation and accepts; any other
 * close passes through done, which sets the choice back to Cancel. Typing runs through
 * DecimalKeyFilter and variationEdited, and the arrows run through pressArrow; both keep m_edited
 * and the new-dose label in step and enable the user-variation button. The placement is saved on
 * every close.
 */
#include "ConfermaWindow.h"
#include "HelpDocuments.h"

#include "ConfirmationLogic.h"
#include "DecimalKeyFilter.h"
#include "NumberFormat.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Window sizes are written in twips and divided by this to get pixels, e.g. 8835 / 15 = 589 pixels
// wide and 7485 / 15 = 499 pixels high.
constexpr int TwipsPerPixel = 15;

} // namespace

ConfermaWindow::ConfermaWindow(const ConfirmationRequest &request, const CalcWindowServices &services,
                               QWidget *parent)
    : QDialog(parent), m_request(request), m_services(services)
{
    setObjectName(QStringLiteral("conferma"));
    setWindowTitle(QStringLiteral("Velk ") + QStringLiteral(VELK_VERSION) + QStringLiteral(" Conferma"));
    // Until a button runs finish, answer() reports a refusal that carries the request's own
    // values.
    m_answer.choice = ConfirmationAnswer::Choice::Cancel;
    m_answer.edited_variation = request.variation;
    m_answer.minimise_reentry = request.minimise_reentry;
    // m_edited starts at the proposal, so pressing Accept or KeepPrevious without any edit still
    // reports request.variation as the edited variation.
    m_edited = request.variation;

    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu *options = bar->addMenu(QStringLiteral("&Opzioni"));
    options->addAction(QStringLiteral("aiuto"), QKeySequence(Qt::Key_F1), this,
                       [this] { m_services.help(QString::fromLatin1(HelpDocuments::Confirmation)); });
    options->addAction(QStringLiteral("accetta"), QKeySequence(Qt::Key_F12), this, [] {});
    QMenu *view = bar->addMenu(QStringLiteral("Visualizza"));
    view->addAction(QStringLiteral("ripristina dimensioni"), this, &ConfermaWindow::restoreSize);

    // The headline is built from the variation, the current dose and the program's decimal
    // separator.
    auto *proposal = new QLabel(
        confirmationProposalText(request.variation, request.current_dose, services.decimalSeparator), this);
    proposal->setObjectName(QStringLiteral("Label1"));
    proposal->setWordWrap(true);
    QFont bold = proposal->font();
    bold.setBold(true);
    // This bold font, 1.2 times the default size, is reused below for the two dose labels.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    proposal->setFont(bold);
    outer->addWidget(proposal);

    auto *explanation = new QPlainTextEdit(this);
    explanation->setObjectName(QStringLiteral("Text2"));
    explanation->setReadOnly(true);
    explanation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    explanation->setPlainText(
        QString(request.explanation).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    outer->addWidget(explanation, 1);

    auto *frame = new QGroupBox(QStringLiteral("variazione settimanale impostata"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    // The left label shows the dose before the change; the right one shows that dose plus the
    // variation, e.g. 20 + 2.5 gives 22.5.
    auto *previous = new QLabel(format(request.current_dose, "###0.0#"), frame);
    previous->setObjectName(QStringLiteral("Label2_0"));
    m_newDose = new QLabel(format(request.variation + request.current_dose, "###0.0#"), frame);
    m_newDose->setObjectName(QStringLiteral("Label2_1"));
    for (QLabel *l : {previous, m_newDose}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(bold);
        l->setMinimumWidth(80);
    }
    auto *down = new QToolButton(frame);
    down->setObjectName(QStringLiteral("Picture1_0"));
    down->setArrowType(Qt::DownArrow);
    down->setToolTip(QStringLiteral("riduci la variazione"));
    auto *up = new QToolButton(frame);
    up->setObjectName(QStringLiteral("Picture1_1"));
    up->setArrowType(Qt::UpArrow);
    up->setToolTip(QStringLiteral("aumenta la variazione"));
    for (QToolButton *b : {down, up}) {
        // The arrows take no focus, so a click does not pull focus away; pressArrow moves the
        // focus itself.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(24, 24));
    }
    connect(down, &QToolButton::clicked, this, [this] { pressArrow(false); });
    connect(up, &QToolButton::clicked, this, [this] { pressArrow(true); });

    m_variation = new QLineEdit(QStringLiteral("00.00"), frame);
    m_variation->setObjectName(QStringLiteral("Text1"));
    m_variation->setToolTip(QStringLiteral("variazione dose settimanale"));
    m_variation->setAlignment(Qt::AlignCenter);
    if (services.inputFont)
        m_variation->setFont(*services.inputFont);
    m_variation->setMaximumWidth(110);
    // In this box a second decimal separator plays cue 3. Enter plays cue 1 and moves to the next
    // control, and the filter swallows it, so it never reaches the default Accept button.
    auto *keys = new DecimalKeyFilter(m_variation, services, 3, [this] {
        m_services.cue(1);
        focusNextChild();
    });
    // a reduction can be typed as well as reached with the arrow
    keys->setAllowMinus(true);

    grid->addWidget(previous, 0, 0);
    grid->addWidget(down, 0, 1);
    grid->addWidget(m_variation, 0, 2);
    grid->addWidget(up, 0, 3);
    grid->addWidget(m_newDose, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("precedente"), frame), 1, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("ultimo"), frame), 1, 4, Qt::AlignHCenter);
    outer->addWidget(frame);

    m_minimise = new QCheckBox(QStringLiteral("Minimizza la variazione in fase di rientro nel range"), this);
    m_minimise->setObjectName(QStringLiteral("Check1"));
    // The re-entry checkbox appears only when request.stability is 3. Its state goes straight into
    // m_answer, so whichever button closes the window reports it.
    m_minimise->setVisible(request.stability == 3);
    m_minimise->setChecked(request.minimise_reentry);
    connect(m_minimise, &QCheckBox::toggled, this, [this](bool on) { m_answer.minimise_reentry = on; });
    outer->addWidget(m_minimise);

    using Choice = ConfirmationAnswer::Choice;
    // Each entry ties one object name and caption to a choice. The loop below places them two per
    // row through i / 2 and i % 2: Accept and UserVariation share the first row, KeepPrevious and
    // Cancel the second, and Manual sits alone in the third.
    const struct {
        const char *name;
        const char *caption;
        Choice choice;
    } buttons[] = {
        {"Command1_0", "Accetta dose calcolata e procedi ", Choice::Accept},
        {"Command1_1", "usa variazione impostata dall'utente", Choice::UserVariation},
        {"Command1_2", "mantieni la dose precedente ", Choice::KeepPrevious},
        {"Command1_3", "Annulla ", Choice::Cancel},
        {"Command2", "procedi al settaggio manuale della dose", Choice::Manual},
    };
    auto *row = new QGridLayout;
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        const Choice choice = b.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] { finish(choice); });
        row->addWidget(button, i / 2, i % 2);
        ++i;
        if (choice == Choice::Accept)
            m_accept = button;
        if (choice == Choice::UserVariation)
            m_useEdited = button;
        // KeepPrevious is disabled when the proposed variation is zero.
        if (choice == Choice::KeepPrevious)
            button->setEnabled(request.variation != 0);
    }
    outer->addLayout(row);

    // The box shows the proposal once, when the window is made: a message box over the
    // window must never put it back over what the doctor typed.
    {
        // The text is set with signals blocked and before textChanged is connected. So the
        // proposal never runs variationEdited, never enables the user-variation button and is
        // never passed through confirmationBounded.
        const QSignalBlocker block(m_variation);
        m_variation->setText(format(request.variation, "##0.##"));
    }
    connect(m_variation, &QLineEdit::textChanged, this, &ConfermaWindow::variationEdited);
    // The user-variation button stays off until a variation is typed or an arrow is pressed.
    m_useEdited->setEnabled(false);
    // Accept is the default button, so it takes Enter whenever focus is outside the variation box.
    m_accept->setDefault(true);
    resize(8835 / TwipsPerPixel, 7485 / TwipsPerPixel);
}

// Every number the window shows passes through here, so all of them use the service's decimal
// separator.
QString ConfermaWindow::format(float value, const char *pattern) const
{
    return NumberFormat::pattern(value, QString::fromLatin1(pattern), m_services.decimalSeparator);
}

void ConfermaWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show after a hide writes no second log line and leaves focus where it was; only the
    // first show puts focus on Accept.
    if (m_shown)
        return;
    m_shown = true;
    m_services.write(QStringLiteral(">[conferma:frm_activate] apertura del modulo conferma dose"));
    m_accept->setFocus();
}

// Runs on every text change, including the ones pressArrow makes. The box itself is not rewritten,
// so it can keep the typed text while the label shows the bounded result.
void ConfermaWindow::variationEdited(const QString &text)
{
    // What is typed is held to the bounds of the arrows: the new dose shown is the one
    // the calculation will take.
    m_edited = confirmationBounded(float(NumberFormat::parseOrZero(text)), m_request.current_dose, m_request.drug);
    m_newDose->setText(format(m_edited + m_request.current_dose, "###0.0#"));
    m_useEdited->setEnabled(true);
}

void ConfermaWindow::pressArrow(bool up)
{
    // The step starts from the value now in the box, not from m_edited.
    const float value = confirmationArrow(float(NumberFormat::parseOrZero(m_variation->text())),
                                          m_request.current_dose, m_request.drug, up);
    // Setting the text fires variationEdited, which recomputes m_edited and the label from the
    // formatted text; the assignment below then replaces m_edited with the exact arrow value.
    m_variation->setText(format(value, "###0.0##"));
    // the arrow hands the choice to "usa variazione impostata dall'utente", even when it
    // could not move the value any further
    m_edited = value;
    m_useEdited->setEnabled(true);
    // Focus lands on that button, so the next Enter or Space chooses it.
    m_useEdited->setFocus();
}

void ConfermaWindow::restoreSize()
{
    resize(8835 / TwipsPerPixel, 7485 / TwipsPerPixel);
    // The top-left corner is placed so that the window's centre meets the centre of the screen's
    // available area; with no screen, only the size is restored.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void ConfermaWindow::finish(ConfirmationAnswer::Choice choice)
{
    // Each choice button comes here. accept() leads into done with Accepted, so the stored choice
    // is kept.
    m_answer.choice = choice;
    m_answer.edited_variation = m_edited;
    accept();
}

void ConfermaWindow::done(int result)
{
    // the close box and Esc refuse the calculation
    if (result != QDialog::Accepted)
        m_answer.choice = ConfirmationAnswer::Choice::Cancel;
    // The placement is saved on every way out, accepted or not.
    m_services.savePlacement(*this);
    QDialog::done(result);
}
