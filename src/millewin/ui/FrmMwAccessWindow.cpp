#include "FrmMwAccessWindow.h"

#include "FailureReport.h"
#include "MillewinLogin.h"
#include "Prompter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmMwAccessWindow::FrmMwAccessWindow(MillewinLogin &login, Prompter &prompter, const QString &modeName,
                                     QWidget *parent)
    : QDialog(parent), m_login(login), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_mw_access"));
    setWindowTitle(QStringLiteral("Account MW") + QStringLiteral(" DSN= [ ") + modeName +
                   QStringLiteral(" ]"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Utente Millewin"), this), 0, 0);
    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("Combo1"));
    m_users->setMinimumWidth(220);
    grid->addWidget(m_users, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text1"));
    m_password->setMaxLength(25);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    grid->addWidget(m_password, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1_0"));
    okButton->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Command1_1"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(okButton, &QPushButton::clicked, this, &FrmMwAccessWindow::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool FrmMwAccessWindow::load()
{
    QString error;
    const std::optional<QStringList> users = m_login.users(&error);
    if (!users) {
        FailureReport::show(m_prompter, m_log, QStringLiteral("frm_mw_access"),
                            {QStringLiteral("Impossibile leggere gli utenti di Millewin:\n") + error,
                             QStringLiteral("Account MW"), PromptButtons::Ok, PromptIcon::Critical});
        return false;
    }
    if (users->isEmpty()) {
        m_prompter.inform(QStringLiteral("non risulta alcun utente autorizzato all'accesso"));
        return false;
    }
    m_users->clear();
    m_users->addItems(*users);
    m_users->setCurrentIndex(0);
    m_password->setFocus();
    return true;
}

void FrmMwAccessWindow::ok()
{
    QString error;
    const MillewinLogin::Result result = m_login.submit(m_users->currentText(), m_password->text(), &error);
    if (result == MillewinLogin::Result::LoggedIn) {
        accept();
        return;
    }
    if (result == MillewinLogin::Result::Failed) {
        FailureReport::show(m_prompter, m_log, QStringLiteral("frm_mw_access"),
                            {error, QStringLiteral("Account MW"), PromptButtons::Ok, PromptIcon::Critical});
        return;
    }
    m_prompter.inform(QStringLiteral("Utente non riconosciuto..."));
    m_password->selectAll();
    m_password->setFocus();
    if (result == MillewinLogin::Result::WrongAndClose)
        reject();
}

bool FrmMwAccessWindow::login(MillewinLogin &login, Prompter &prompter, const QString &modeName,
                              QWidget *parent, const DiagnosticLog *log)
{
    FrmMwAccessWindow window(login, prompter, modeName, parent);
    window.setLog(log);
    if (window.load())
        window.exec();
    return login.loggedIn();
}

bool FrmMwAccessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password) {
        if (event->type() == QEvent::FocusIn)
            m_password->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
        else if (event->type() == QEvent::FocusOut)
            m_password->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ok();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
