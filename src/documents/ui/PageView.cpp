#include "PageView.h"

#include "PrinterChoice.h"
#include "Prompter.h"

#include <QEventLoop>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

// Runs the loop until `done` is set by one of its signals, or the time runs out.
bool waitFor(QEventLoop &loop, const bool &done, int timeoutMs)
{
    if (done)
        return true;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return done;
}

} // namespace

PageView::PageView(const QString &resourceFolder, QWidget *parent)
    : QWebEngineView(parent), m_resourceFolder(resourceFolder)
{
    // The page is written from memory; its pictures and drawing library are files of
    // the program.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        m_loaded = false;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        m_loaded = ok;
    });
}

void PageView::writePage(const QString &html)
{
    m_page = html;
    m_loading = true;
    m_loaded = false;
    QString base = m_resourceFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    setHtml(html, QUrl::fromLocalFile(base));
}

bool PageView::waitUntilLoaded(int timeoutMs)
{
    if (!m_loading)
        return m_loaded;
    QEventLoop loop;
    bool finished = false;
    const auto c = connect(this, &QWebEngineView::loadFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    waitFor(loop, finished, timeoutMs);
    disconnect(c);
    return m_loaded;
}

ReportPrinting::Outcome PageView::print(const QString &deviceName, bool withDialog, Prompter &prompter, QString *error)
{
    QString reason;
    std::unique_ptr<QPrinter> printer = PrinterChoice::open(deviceName, prompter, &reason);
    if (!printer) {
        if (error)
            *error = reason;
        return reason.isEmpty() ? ReportPrinting::Outcome::Declined : ReportPrinting::Outcome::Failed;
    }
    if (!waitUntilLoaded()) {
        if (error)
            *error = QStringLiteral("la pagina del referto non è pronta");
        return ReportPrinting::Outcome::Failed;
    }

    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        // Written by the browser itself, the PDF keeps the page's text.
        const auto c = connect(page(), &QWebEnginePage::pdfPrintingFinished, &loop, [&](const QString &, bool done) {
            ok = done;
            finished = true;
            loop.quit();
        });
        printToPdf(printer->outputFileName(), printer->pageLayout());
        waitFor(loop, finished, 60000);
        disconnect(c);
    } else {
        if (withDialog) {
            QPrintDialog dialog(printer.get(), this);
            if (dialog.exec() != QDialog::Accepted)
                return ReportPrinting::Outcome::Declined;
        }
        const auto c = connect(this, &QWebEngineView::printFinished, &loop, [&](bool done) {
            ok = done;
            finished = true;
            loop.quit();
        });
        QWebEngineView::print(printer.get());
        waitFor(loop, finished, 120000);
        disconnect(c);
    }
    if (ok)
        return ReportPrinting::Outcome::Printed;
    if (error)
        *error = finished ? QStringLiteral("la stampa della pagina non è riuscita")
                          : QStringLiteral("la stampante non ha risposto");
    return ReportPrinting::Outcome::Failed;
}

void PageView::preview()
{
    if (!waitUntilLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("anteprima di stampa"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        // The preview paints at once: wait for the browser to lay the pages out.
        QEventLoop loop;
        bool finished = false;
        const auto c = connect(this, &QWebEngineView::printFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QWebEngineView::print(target);
        waitFor(loop, finished, 60000);
        disconnect(c);
    });
    dialog.exec();
}
