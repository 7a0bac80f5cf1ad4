#include "UsersWindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

UsersWindow::UsersWindow(const QStringList &names, QWidget *parent) : QDialog(parent), m_names(names)
{
    setObjectName(QStringLiteral("frm_users"));
    setWindowTitle(QStringLiteral("Utenti Registrati"));
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize); // its own size, whatever the desktop
    for (int i = 0; i < 3; ++i) {
        const QString name = names.value(i).trimmed();
        auto *line = new QLabel(QStringLiteral("%1 - %2").arg(i + 1).arg(name), this);
        line->setObjectName(QStringLiteral("Label1_%1").arg(i));
        QFont f = line->font();
        f.setPointSize(f.pointSize() + 2);
        line->setFont(f);
        grid->addWidget(line, i, 0);
        m_ok[i] = new QPushButton(QStringLiteral("ok"), this);
        m_ok[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        m_ok[i]->setEnabled(!name.isEmpty());
        m_ok[i]->setAutoDefault(false);
        grid->addWidget(m_ok[i], i, 1);
        connect(m_ok[i], &QPushButton::clicked, this, [this, i] { choose(i + 1); });
    }
    auto *exit = new QPushButton(QStringLiteral("ESCI"), this);
    exit->setObjectName(QStringLiteral("Command2"));
    exit->setAutoDefault(false);
    grid->addWidget(exit, 3, 1);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    grid->setColumnStretch(0, 1);
    setMinimumWidth(360);
}

void UsersWindow::choose(int number)
{
    if (number < 1 || number > 3 || m_names.value(number - 1).trimmed().isEmpty())
        return;
    m_chosen = number;
    accept();
}

void UsersWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_3) {
        choose(key - Qt::Key_0);
        return;
    }
    QDialog::keyPressEvent(event);
}
