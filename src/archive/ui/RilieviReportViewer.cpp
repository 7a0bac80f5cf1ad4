#include "RilieviReportViewer.h"

#include "RichText.h"

#include <QTextEdit>
#include <QVBoxLayout>

RilieviReportViewer::RilieviReportViewer(const QString &storedReport, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("report"));
    setWindowTitle(QStringLiteral("8.3 - storico - referto"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("RichTextBox1"));
    m_text->setReadOnly(true);
    if (storedReport.trimmed().isEmpty())
        m_text->setPlainText(QStringLiteral("Referto non disponibile"));
    else
        RichText::load(storedReport, *m_text->document());
    layout->addWidget(m_text);
    resize(640, 560);
}

QString RilieviReportViewer::plainText() const
{
    return m_text->toPlainText();
}
