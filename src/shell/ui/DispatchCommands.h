#pragma once

#include <QObject>
#include <QString>
#include <memory>

class DesktopHandler;
class MainWindowUi;
class Prompter;
class ReportWorkflow;
class Session;
class QWidget;

/// What the main window hands to the desktop's programs: the report by e-mail (with
/// its PDF attached where the desktop allows), a telephone call to the patient, the help
/// documents, the home page, and the essential instructions.
class DispatchCommands : public QObject {
    Q_OBJECT
public:
    DispatchCommands(Session &session, Prompter &prompter, MainWindowUi &ui, ReportWorkflow &report,
                     QWidget *window);
    ~DispatchCommands() override;

    /// "email referto" and `Picture2(1)`.
    void emailReferto();
    /// "telefona" and `Picture2(0)`.
    void telefona();
    /// Opens a document of the help folder.
    void apri_documento(const QString &document);
    /// "collegamento web velk": the address of the setting [web] home_page.
    void openHomePage();
    /// "solo istruzioni per partire".
    void essentialInstructions();

    /// The folder of the data folder where the PDF files of the e-mailed reports go.
    QString reportFolder() const;
    /// The home page used when the setting has none.
    static QString defaultHomePage();

private:
    /// Wires the main window's e-mail, telephone, document and snippet commands.
    void connectActions();
    /// Writes the report in front (page or text) to a PDF file; its path, or empty with
    /// the reason in `error`.
    QString writeReportPdf(QString *error);

    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    ReportWorkflow &m_report;
    QWidget *m_window;
    std::unique_ptr<DesktopHandler> m_desktop;
};
