#pragma once

#include "ReportPrinting.h"

#include <QString>
#include <QWebEngineView>
#include <memory>

class QPrinter;

class Prompter;

/// The report page's view: a web view that shows a page written into it, with the
/// program's pictures and scripts within its reach; it prints and previews that page.
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    /// `resourceFolder` holds the "images" and "graphics" the pages refer to.
    explicit PageView(const QString &resourceFolder, QWidget *parent = nullptr);

    /// Clears the view and writes the page into it.
    void writePage(const QString &html);
    /// The page written last (empty once cleared).
    QString pageText() const { return m_page; }
    /// Waits until the page written last has been laid out; false when it failed or
    /// took longer than `timeoutMs`.
    bool waitUntilLoaded(int timeoutMs = 30000);

    /// Prints the page on the printer named `deviceName`. The PDF file printer writes
    /// the page with its text into the file the doctor chooses; a system printer gets
    /// the printer dialog first when `withDialog`. Returns once the page is out.
    ReportPrinting::Outcome print(const QString &deviceName, bool withDialog, Prompter &prompter,
                                  QString *error = nullptr);
    /// Writes the page, with its text, into the PDF file `path` (A4); false with the
    /// reason in `error` when it cannot.
    bool writePdf(const QString &path, QString *error = nullptr);
    /// The print preview of the page, modal.
    void preview();

private:
    void keepUntilPrinted(std::shared_ptr<QPrinter> printer);

    QString m_resourceFolder;
    QString m_page;
    bool m_loading = false;
    bool m_loaded = false;
};
