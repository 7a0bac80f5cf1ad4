/*
 * Shows a report page written from memory in a web engine view and prints it to a printer, to a
 * PDF file or in a print preview. writePage loads the HTML with the resource folder as base and
 * marks the page as loading; the loadStarted and loadFinished handlers keep m_loading and m_loaded
 * current, and each print path first calls waitUntilLoaded. Waiting is done by Wait, a nested
 * event loop ended by the browser's completion signal or by a timeout. When a printer job outlives
 * that timeout, keepUntilPrinted holds the printer until printFinished arrives.
 */
#include "PageView.h"

#include "FilePermissions.h"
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

// An event loop that runs until `finish` is called (by a handler connected with the loop
// as its context) or the time runs out.
struct Wait {
    // Connections made with this loop as context end when the Wait goes out of scope, so a late
    // signal cannot reach the caller's stack variables.
    QEventLoop loop;
    bool done = false;

    void finish()
    {
        done = true;
        loop.quit();
    }
    bool run(int timeoutMs)
    {
        // A finish that came before run returns at once; otherwise the timer may quit the loop
        // first and run reports false.
        if (!done) {
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done;
    }
};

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
    // Marked as loading here and not only on loadStarted, so a waitUntilLoaded right after
    // writePage waits instead of returning the previous result.
    m_loading = true;
    m_loaded = false;
    QString base = m_resourceFolder;
    // The trailing slash makes the base URL a folder: with "res" a relative "logo.png" would
    // resolve in its parent, with "res/" it resolves inside it.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    setHtml(html, QUrl::fromLocalFile(base));
}

bool PageView::waitUntilLoaded(int timeoutMs)
{
    // When not loading, the last load's outcome is returned at once; this is false after a failed
    // load or when no load has run.
    if (!m_loading)
        return m_loaded;
    Wait wait;
    connect(this, &QWebEngineView::loadFinished, &wait.loop, [&wait] { wait.finish(); });
    wait.run(timeoutMs);
    return m_loaded;
}

void PageView::keepUntilPrinted(std::shared_ptr<QPrinter> printer)
{
    // The browser still paints into the printer after a wait gave up on it: the printer
    // lives until the browser says the job is over.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &QWebEngineView::printFinished, this, [printer, connection](bool) mutable {
        QObject::disconnect(*connection);
        printer.reset();
    });
}

ReportPrinting::Outcome PageView::print(const QString &deviceName, bool withDialog, Prompter &prompter, QString *error)
{
    QString reason;
    std::shared_ptr<QPrinter> printer = PrinterChoice::open(deviceName, prompter, &reason);
    if (!printer) {
        if (error)
            *error = reason;
        // No printer and an empty reason means the choice was declined rather than failed.
        return reason.isEmpty() ? ReportPrinting::Outcome::Declined : ReportPrinting::Outcome::Failed;
    }
    if (!waitUntilLoaded()) {
        if (error)
            *error = QStringLiteral("la pagina del referto non è pronta");
        return ReportPrinting::Outcome::Failed;
    }

    Wait wait;
    bool ok = false;
    auto finished = [&](bool done) {
        ok = done;
        wait.finish();
    };
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        // Written by the browser itself, the PDF keeps the page's text.
        connect(page(), &QWebEnginePage::pdfPrintingFinished, &wait.loop,
                [&](const QString &, bool done) { finished(done); });
        // The PDF is written to the printer's output file with its page layout, by the browser
        // rather than by painting into the printer.
        printToPdf(printer->outputFileName(), printer->pageLayout());
        wait.run(60000);
        if (ok)
            FilePermissions::followUmask(printer->outputFileName());
    } else {
        if (withDialog) {
            QPrintDialog dialog(printer.get(), this);
            // A cancelled print dialog counts as declined.
            if (dialog.exec() != QDialog::Accepted)
                return ReportPrinting::Outcome::Declined;
        }
        connect(this, &QWebEngineView::printFinished, &wait.loop, finished);
        QWebEngineView::print(printer.get());
        // After a timeout the browser may still be painting into this printer, so the printer is
        // kept alive beyond this function.
        if (!wait.run(120000))
            keepUntilPrinted(printer);
    }
    if (ok)
        return ReportPrinting::Outcome::Printed;
    if (error)
        *error = wait.done ? QStringLiteral("la stampa della pagina non è riuscita")
                          : QStringLiteral("la stampante non ha risposto");
    return ReportPrinting::Outcome::Failed;
}

bool PageView::writePdf(const QString &path, QString *error)
{
    if (!waitUntilLoaded()) {
        if (error)
            *error = QStringLiteral("la pagina del referto non è pronta");
        return false;
    }
    Wait wait;
    bool ok = false;
    connect(page(), &QWebEnginePage::pdfPrintingFinished, &wait.loop, [&](const QString &, bool done) {
        ok = done;
        wait.finish();
    });
    // A4 portrait with 10 mm margins on every side, whatever the printer settings.
    printToPdf(path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                 QPageLayout::Millimeter));
    wait.run(60000);
    if (ok)
        FilePermissions::followUmask(path);
    else if (error)
        *error = wait.done ? QStringLiteral("il file PDF non è stato scritto")
                           : QStringLiteral("il file PDF non è pronto");
    return ok;
}

void PageView::preview()
{
    if (!waitUntilLoaded())
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    bool pending = false;
    {
        QPrintPreviewDialog dialog(printer.get(), this);
        dialog.setWindowTitle(QStringLiteral("anteprima di stampa"));
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &pending](QPrinter *target) {
            // The preview paints at once: wait for the browser to lay the pages out.
            Wait wait;
            connect(this, &QWebEngineView::printFinished, &wait.loop, [&wait] { wait.finish(); });
            QWebEngineView::print(target);
            if (!wait.run(60000))
                pending = true;
        });
        dialog.exec();
    }
    // Set when a repaint timed out; the printer is then kept until the browser finishes with it.
    if (pending)
        keepUntilPrinted(printer);
}
