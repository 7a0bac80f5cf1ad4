#include "AnalysisTextWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

AnalysisTextWindow::AnalysisTextWindow(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("analisi"));
    setWindowTitle(QStringLiteral("Analisi - sospensione protetta"));
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("testo"));
    m_text->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    auto *copyButton = new QPushButton(QStringLiteral("copia"), this);
    copyButton->setObjectName(QStringLiteral("copia"));
    connect(copyButton, &QPushButton::clicked, this, &AnalysisTextWindow::copy);
    auto *close = new QPushButton(QStringLiteral("chiudi"), this);
    close->setObjectName(QStringLiteral("chiudi"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(copyButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(640, 360);
}

void AnalysisTextWindow::copy()
{
    QApplication::clipboard()->setText(m_text->toPlainText());
}
