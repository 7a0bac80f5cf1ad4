#include "SetpwdWindow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

SetpwdWindow::SetpwdWindow(PasswordCheck &check, const QString &userName, QWidget *parent)
    : QDialog(parent), m_check(check)
{
    setObjectName(QStringLiteral("setpwd"));
    setWindowTitle(QStringLiteral("Login"));
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize); // its own size, whatever the desktop

    auto *title = new QLabel(QStringLiteral("Velk ") + QCoreApplication::applicationVersion(), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 12);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    m_instruction = new QLabel(this);
    m_instruction->setObjectName(QStringLiteral("Label2"));
    outer->addWidget(m_instruction);
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("Text1"));
    m_box->setEchoMode(QLineEdit::Password);
    m_box->installEventFilter(this);
    outer->addWidget(m_box);
    m_capsLock = new QLabel(QStringLiteral("Attenzione: il tasto BLOC MAIUSC è attivo"), this);
    m_capsLock->setObjectName(QStringLiteral("Label3"));
    m_capsLock->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_capsLock->hide();
    outer->addWidget(m_capsLock);
    m_show = new QCheckBox(QStringLiteral("visualizza caratteri"), this);
    m_show->setObjectName(QStringLiteral("Check1"));
    outer->addWidget(m_show);
    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        m_box->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        m_box->setFocus();
    });

    auto *buttons = new QHBoxLayout;
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1"));
    auto *exitButton = new QPushButton(QStringLiteral("ESCI"), this);
    exitButton->setObjectName(QStringLiteral("Command2"));
    auto *keyboard = new QPushButton(QStringLiteral("TASTIERA SU SCHERMO"), this);
    keyboard->setObjectName(QStringLiteral("Command3"));
    for (QPushButton *b : {okButton, exitButton, keyboard}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &SetpwdWindow::ok);
    connect(exitButton, &QPushButton::clicked, this, &SetpwdWindow::exitProgram);
    connect(keyboard, &QPushButton::clicked, this, &SetpwdWindow::onScreenKeyboard);
    for (const QString &program : onScreenKeyboards()) {
        m_keyboard = QStandardPaths::findExecutable(program);
        if (!m_keyboard.isEmpty())
            break;
    }
    keyboard->setEnabled(!m_keyboard.isEmpty());
    keyboard->setToolTip(
        m_keyboard.isEmpty()
            ? QStringLiteral("Nessuna tastiera su schermo installata (ad esempio il programma onboard)")
            : QStringLiteral("apre la tastiera su schermo"));

    auto *band = new QLabel(userName, this);
    band->setObjectName(QStringLiteral("StatusBar1"));
    band->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(band);

    setMinimumWidth(420);
    refresh();
}

QStringList SetpwdWindow::onScreenKeyboards()
{
    return {QStringLiteral("onboard"),     QStringLiteral("florence"), QStringLiteral("matchbox-keyboard"),
            QStringLiteral("squeekboard"), QStringLiteral("kvkbd"),    QStringLiteral("cellwriter")};
}

void SetpwdWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        m_check.opened();
    }
    m_box->setFocus();
}

void SetpwdWindow::refresh()
{
    m_instruction->setText(m_check.instruction());
}

void SetpwdWindow::ok()
{
    const QString typed = m_box->text();
    m_box->clear();
    const PasswordCheck::Outcome outcome = m_check.submit(typed);
    refresh();
    if (outcome == PasswordCheck::Outcome::Stay) {
        m_box->setFocus();
        return;
    }
    m_outcome = outcome;
    if (outcome == PasswordCheck::Outcome::Accepted)
        accept();
    else
        reject();
}

void SetpwdWindow::exitProgram()
{
    m_box->clear();
    m_outcome = m_check.exit();
    reject();
}

bool SetpwdWindow::capsLockWarningShown() const
{
    return !m_capsLock->isHidden();
}

void SetpwdWindow::onScreenKeyboard()
{
    if (!m_keyboard.isEmpty())
        QProcess::startDetached(m_keyboard, {}, QDir::homePath());
    m_box->setFocus();
}

bool SetpwdWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if ((key->modifiers() & all) == all && m_hidden.contains(key->key())) {
            m_hidden.value(key->key())();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ok();
            return true;
        }
        // Caps Lock cannot be asked of every desktop: a letter typed in the case Shift
        // does not explain tells it.
        const QString text = key->text();
        if (text.size() == 1 && text[0].isLetter() && text[0].toUpper() != text[0].toLower()) {
            const bool shift = key->modifiers() & Qt::ShiftModifier;
            m_capsLock->setVisible(text[0].isUpper() != shift);
        }
    }
    return QDialog::eventFilter(watched, event);
}
