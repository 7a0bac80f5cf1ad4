#include "ReportWindow.h"

#include "DiagnosticLog.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "ReportPrinting.h"
#include "RichText.h"
#include "RichTextEdit.h"
#include "RtfWriter.h"
#include "WindowActions.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <memory>

ReportWindow::ReportWindow(const QString &storedReport, const PageMargins &margins, Prompter &prompter,
                           std::function<QString()> printer, QWidget *parent)
    : QDialog(parent), m_margins(margins), m_prompter(prompter), m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("report"));
    setWindowTitle(QStringLiteral("8.3 - storico - referto"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    auto add = [&](const char *name, const char *text, const QKeySequence &key) {
        return addWindowAction(this, file, QString::fromLatin1(name), QString::fromLatin1(text), key);
    };
    connect(add("salva", "salva", Qt::Key_F2), &QAction::triggered, this, &ReportWindow::salva);
    connect(add("stampa", "stampa", Qt::Key_F5), &QAction::triggered, this, &ReportWindow::stampa);
    add("copia", "copia", {}); // the entry has no action of its own: Ctrl+C copies
    connect(add("esci", "esci", Qt::Key_F12), &QAction::triggered, this, &QDialog::reject);
    layout->setMenuBar(bar);

    m_text = new RichTextEdit(this);
    m_text->setObjectName(QStringLiteral("RichTextBox1"));
    m_text->setToolTip(QStringLiteral("ESC per uscire, F2 salva, F5 stampa"));
    if (storedReport.trimmed().isEmpty())
        m_text->setPlainText(QStringLiteral("Referto non disponibile"));
    else
        RichText::load(storedReport, *m_text->document());
    layout->addWidget(m_text);
    // The usual copy and select-all of a text box.
    connect(m_text, &RichTextEdit::menuRequested, this, [this](const QPoint &at) {
        std::unique_ptr<QMenu> menu(m_text->createStandardContextMenu());
        menu->exec(at);
    });
    resize(640, 560);
}

void ReportWindow::salva()
{
    const std::optional<QString> file = m_prompter.chooseFile(
        QStringLiteral("salva referto"), QStringLiteral("file .rtf (Rich Text Format) (*.rtf)"), true,
        QDir::rootPath());
    if (!file || file->trimmed().isEmpty())
        return;
    QString path = file->trimmed();
    if (!path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    QFile out(path);
    // The RTF is plain ASCII: its bytes are its Latin-1 text.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(RtfWriter::write(*m_text->document()).toLatin1()) < 0)
        m_prompter.inform(QStringLiteral("impossibile salvare il file:\n") + out.errorString());
}

void ReportWindow::stampa()
{
    ReportPrinting::print(*m_text->document(), m_printer ? m_printer() : QString(), m_margins, m_prompter);
}

void ReportWindow::done(int result)
{
    if (m_settings)
        saveWindowPlacement(*this, *m_settings);
    if (m_log)
        m_log->write(QStringLiteral(">[report:frm_unload]modulo rilievi chiuso"));
    QDialog::done(result);
}
