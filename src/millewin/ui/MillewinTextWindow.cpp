#include "MillewinTextWindow.h"

#include "Prompter.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

MillewinTextWindow::MillewinTextWindow(const QString &title, const QString &text, Prompter &prompter,
                                       QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_testo_mw"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(shown);
    layout->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    auto *copyButton = new QPushButton(QStringLiteral("Copia"), this);
    copyButton->setObjectName(QStringLiteral("Command1_0"));
    auto *saveButton = new QPushButton(QStringLiteral("Salva..."), this);
    saveButton->setObjectName(QStringLiteral("Command1_1"));
    auto *close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("Command1_2"));
    buttons->addWidget(copyButton);
    buttons->addWidget(saveButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(copyButton, &QPushButton::clicked, this, &MillewinTextWindow::copy);
    connect(saveButton, &QPushButton::clicked, this, &MillewinTextWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 360);
}

void MillewinTextWindow::copy()
{
    QApplication::clipboard()->setText(m_text->toPlainText());
}

void MillewinTextWindow::save()
{
    const std::optional<QString> path =
        m_prompter.chooseFile(QStringLiteral("Salva elenco"), QStringLiteral("Testo (*.txt)"), true);
    if (!path)
        return;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(m_text->toPlainText().toUtf8()) < 0 || !file.commit())
        m_prompter.inform(QStringLiteral("Impossibile salvare il file ") + *path + QStringLiteral(":\n") +
                              file.errorString(),
                          QString(), PromptIcon::Critical);
}

void MillewinTextWindow::cerca_codici(ExamCodes::LookupBy by, MillewinConnection &connection,
                                      Prompter &prompter, QWidget *parent)
{
    const std::optional<QString> lines = ExamCodes::cerca_codici(by, connection, prompter);
    if (!lines)
        return;
    MillewinTextWindow window(ExamCodes::lookupTitle(by), *lines, prompter, parent);
    window.exec();
}
