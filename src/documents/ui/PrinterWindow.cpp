#include "PrinterWindow.h"

#include "PlacementSaver.h"
#include "PrinterChoice.h"
#include "Prompter.h"
#include "ServiceDb.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>

PrinterWindow::PrinterWindow(ServiceDb &service, Prompter &prompter, const QString &current, QWidget *parent)
    : QDialog(parent), m_service(service), m_prompter(prompter), m_current(current)
{
    setObjectName(QStringLiteral("stampante"));
    setWindowTitle(QStringLiteral("  8.3 - Printers"));
    const ConfigRecord printer = service.record(2);
    if (printer.switchOn)
        m_remembered = printer.testo;
    m_showDialog = service.record(44).switchOn;

    auto *layout = new QVBoxLayout(this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("Combo1"));
    m_list->addItems(PrinterChoice::deviceNames());
    layout->addWidget(m_list);
    auto *note = new QLabel(
        QStringLiteral("Il referto con tabelle e grafico viene stampato sulla stampante scelta nell'elenco in "
                       "basso a destra della finestra principale (\"File PDF\" lo scrive in un file). Attivando la "
                       "finestra di dialogo sarà possibile, volta per volta, cambiare stampante e impostarne le "
                       "opzioni prima della stampa."),
        this);
    note->setObjectName(QStringLiteral("Text1"));
    note->setWordWrap(true);
    note->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(note);
    m_options[0] = new QRadioButton(QStringLiteral("mostra sempre la finestra per scegliere la stampante"), this);
    m_options[0]->setObjectName(QStringLiteral("Option1_0"));
    m_options[1] = new QRadioButton(QStringLiteral("stampa sempre sulla stampante scelta, senza finestra di dialogo"), this);
    m_options[1]->setObjectName(QStringLiteral("Option1_1"));
    m_options[m_showDialog ? 0 : 1]->setChecked(true);
    layout->addWidget(m_options[0]);
    layout->addWidget(m_options[1]);
    auto *buttons = new QHBoxLayout;
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1"));
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // Choosing in the list makes that printer the one in use at once.
    connect(m_list, &QComboBox::activated, this, [this](int index) { m_current = m_list->itemText(index); });
    connect(okButton, &QPushButton::clicked, this, &PrinterWindow::ok);
    connect(cancelButton, &QPushButton::clicked, this, &PrinterWindow::cancel);
}

void PrinterWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const int index = m_list->findText(m_remembered.isEmpty() ? m_current : m_remembered);
    if (index >= 0)
        m_list->setCurrentIndex(index);
}

void PrinterWindow::ok()
{
    bool stored = true;
    if (m_current != m_remembered && !m_current.isEmpty()) {
        ConfigRecord r = m_service.record(2);
        r.number = 2;
        r.testo = m_current;
        r.switchOn = true;
        stored = m_service.writeRecord(r);
        if (stored)
            m_remembered = m_current;
    }
    const bool dialog = m_options[0]->isChecked();
    stored = stored && m_service.setSwitch(44, dialog);
    if (stored)
        m_showDialog = dialog;
    else
        m_prompter.inform(QStringLiteral("Problemi con l'impostazione della stampante\n") +
                          m_service.db().lastError().text());
    accept();
}

void PrinterWindow::cancel()
{
    if (!m_remembered.isEmpty())
        m_current = m_remembered;
    reject();
}

void PrinterWindow::done(int result)
{
    // Esc and the close box are Cancel.
    if (result == QDialog::Rejected && !m_remembered.isEmpty())
        m_current = m_remembered;
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    QDialog::done(result);
}
