#include "UserNamesWindow.h"

#include "Prompter.h"
#include "UserStore.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

UserNamesWindow::UserNamesWindow(const QStringList &names, Prompter &prompter, bool firstStart,
                                 QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("utenti"));
    setWindowTitle(QStringLiteral("Velk - Utenti Registrati"));
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize); // its own size, whatever the desktop
    auto *intro = new QLabel(
        firstStart
            ? QStringLiteral("Primo avvio di Velk in questa cartella dei dati.\n"
                             "Indicare il nome del medico che usa il programma (fino a tre medici):\n"
                             "il nome firma i referti, le statistiche e i registri.")
            : QStringLiteral("Nomi dei medici che usano Velk (fino a tre).\n"
                             "Il primo firma i referti quando non si sceglie un altro utente all'avvio."),
        this);
    intro->setObjectName(QStringLiteral("Label1"));
    intro->setWordWrap(true);
    outer->addWidget(intro);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("utente %1").arg(i + 1), this), i, 0);
        m_boxes[i] = new QLineEdit(names.value(i), this);
        m_boxes[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        m_boxes[i]->setMaxLength(UserStore::MaxNameLength);
        m_boxes[i]->setPlaceholderText(i == 0 ? QStringLiteral("es. Dott. Mario Rossi") : QString());
        grid->addWidget(m_boxes[i], i, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1_0"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("annulla"), this);
    cancel->setObjectName(QStringLiteral("Command1_1"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &UserNamesWindow::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}

void UserNamesWindow::confirm()
{
    QStringList names;
    for (QLineEdit *box : m_boxes)
        names << box->text().trimmed();
    if (names.first().isEmpty()) {
        m_prompter.inform(
            QStringLiteral("Indicare almeno il nome del primo utente: è il medico che firma i referti."),
            QStringLiteral("Attenzione"), PromptIcon::Warning);
        m_boxes[0]->setFocus();
        return;
    }
    m_names = names;
    accept();
}
