#include "DispatchCommands.h"

#include "DesktopHandler.h"
#include "DiagnosticLog.h"
#include "Dispatch.h"
#include "FilePermissions.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"
#include "MainWindowUi.h"
#include "MenuWindow.h"
#include "PageView.h"
#include "Prompter.h"
#include "ReportWorkflow.h"
#include "RichTextEdit.h"
#include "RichTextPrinter.h"
#include "Session.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPrinter>
#include <QTextEdit>
#include <QToolButton>

DispatchCommands::DispatchCommands(Session &session, Prompter &prompter, MainWindowUi &ui,
                                   ReportWorkflow &report, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_report(report), m_window(window),
      m_desktop(std::make_unique<DesktopHandler>())
{
    connectActions();
}

void DispatchCommands::connectActions()
{
    auto on = [this](const char *name, auto slot) {
        connect(m_ui.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("telefona", [this] { telefona(); });
    on("email_referto", [this] { emailReferto(); });
    connect(m_ui.contact[0], &QToolButton::clicked, this, [this] { telefona(); });
    connect(m_ui.contact[1], &QToolButton::clicked, this, [this] { emailReferto(); });
    const struct {
        const char *action, *document;
    } documents[] = {{"manuale", HelpDocuments::Manual},
                     {"manuale_tao", HelpDocuments::ClinicalGuide},
                     {"scheda_coumadin", HelpDocuments::Warfarin},
                     {"istruzioni_tao", HelpDocuments::PatientInfo},
                     {"vademecum_fcsa", HelpDocuments::PatientBooklet}};
    for (const auto &d : documents) {
        const QString document = QString::fromLatin1(d.document);
        on(d.action, [this, document] { apri_documento(document); });
        m_ui.action(QString::fromLatin1(d.action))->setEnabled(true);
    }
    connect(m_ui.tool(0), &QToolButton::clicked, this,
            [this] { apri_documento(QString::fromLatin1(HelpDocuments::Manual)); });
    m_ui.tool(0)->setEnabled(true);
    on("istruzioni_partire", [this] { essentialInstructions(); });
    m_ui.action(QStringLiteral("istruzioni_partire"))->setEnabled(true);
    on("v_web", [this] { openHomePage(); });
    on("menu_personalizzato", [this] {
        if (!m_session.service())
            return;
        MenuWindow window(*m_session.service(), m_prompter, m_report.currentPrinter(),
                          m_session.config.print.margins, m_window);
        window.setSettings(&m_session.settings());
        window.exec();
    });
    m_ui.action(QStringLiteral("menu_personalizzato"))->setEnabled(true);
    m_ui.action(QStringLiteral("v_web"))->setEnabled(true);
}

DispatchCommands::~DispatchCommands() = default;

QString DispatchCommands::reportFolder() const
{
    return m_session.dataFolder() + QStringLiteral("/referti_email");
}

QString DispatchCommands::defaultHomePage()
{
    return QStringLiteral(VELK_HOME_PAGE);
}

QString DispatchCommands::writeReportPdf(QString *error)
{
    if (!FilePermissions::makePrivateFolder(reportFolder())) {
        *error = QStringLiteral("la cartella non può essere creata: ") + reportFolder();
        return {};
    }
    const QString path =
        QDir(reportFolder())
            .filePath(Dispatch::reportFileName(m_session.patient.fullName, m_session.clock().now()));
    // The report names the patient: it waits for the mail program in the data folder,
    // the user's alone.
    if (m_report.pageViewShown() && !m_report.pageText().isEmpty()) {
        if (!m_ui.page->writePdf(path, error))
            return {};
        FilePermissions::makePrivate(path);
        return path;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    printer.setDocName(QStringLiteral("Velk"));
    if (RichTextPrinter::print(*m_ui.report->document(), printer, m_session.config.print.margins, error) <= 0)
        return {};
    FilePermissions::makePrivate(path);
    return path;
}

void DispatchCommands::emailReferto()
{
    Session &s = m_session;
    const QString address = s.patient.email.trimmed();
    if (!s.pazienteCaricato || address.size() <= 8)
        return;
    if (!Dispatch::mailAddressAcceptable(address)) {
        m_prompter.inform(QStringLiteral("L'indirizzo email del paziente non è valido:\n") + address +
                              QStringLiteral("\nCorreggerlo nella scheda del paziente."),
                          QStringLiteral("email referto"), PromptIcon::Warning);
        return;
    }
    if (m_ui.report->document()->isEmpty()) {
        m_prompter.inform(QStringLiteral("nulla da spedire"), QStringLiteral("Attenzione"),
                          PromptIcon::Warning);
        return;
    }
    const bool attach = !m_desktop->find(QStringLiteral("xdg-email")).isEmpty();
    // How the report travels, and OK to go on.
    if (m_prompter.ask({Dispatch::mailQuestion(s.patient.fullName, address, attach), QStringLiteral("Velk"),
                        PromptButtons::OkCancel, PromptIcon::Question}) != PromptAnswer::Ok)
        return;
    // The whole text view on the clipboard, rich and plain.
    auto *data = new QMimeData;
    data->setHtml(m_ui.report->document()->toHtml());
    data->setText(m_ui.report->document()->toPlainText());
    QApplication::clipboard()->setMimeData(data);

    // A new message with the report attached, or the plain mail address.
    const QString subject = Dispatch::mailSubject(s.doctorName, s.clock().today());
    bool started = false;
    if (attach) {
        QString error;
        const QString pdf = writeReportPdf(&error);
        if (pdf.isEmpty()) {
            s.log().write(QStringLiteral(">[start:spedisci]PDF del referto non scritto: ") + error);
            m_prompter.inform(
                QStringLiteral("Il file PDF del referto non è stato scritto (") + error +
                    QStringLiteral(").\nIl messaggio si apre senza allegato: incollare il referto "
                                   "dagli appunti (Ctrl+V)."),
                QStringLiteral("email referto"), PromptIcon::Warning);
        } else {
            s.log().write(QStringLiteral(">[start:spedisci]referto in PDF: ") + pdf);
        }
        started =
            m_desktop->start(QStringLiteral("xdg-email"), Dispatch::xdgEmailArguments(address, subject, pdf));
    }
    if (!started)
        started = m_desktop->open(Dispatch::mailtoAddress(address, subject));
    if (!started)
        m_prompter.inform(QStringLiteral("comunicazione non riuscita"));
}

void DispatchCommands::telefona()
{
    Session &s = m_session;
    if (!s.pazienteCaricato || !Dispatch::telephoneUsable(s.patient.telephone))
        return;
    const QString number = s.patient.telephone.trimmed();
    const std::optional<QString> tel = Dispatch::telAddress(number);
    if (!tel) {
        m_prompter.inform(QStringLiteral("Il numero di telefono del paziente non può essere composto:\n") +
                              number,
                          QStringLiteral("telefona"), PromptIcon::Warning);
        return;
    }
    s.log().write(QStringLiteral(">[start:telefona]servizio chiamata telefonica: ") +
                  s.patient.fullName.trimmed());
    // Without a program for "tel:" addresses (a softphone, a phone link) the doctor is
    // told the number instead of waiting for a call that never comes.
    const bool known = !m_desktop->find(QStringLiteral("xdg-mime")).isEmpty();
    if ((known && m_desktop->defaultHandler(QStringLiteral("x-scheme-handler/tel")).isEmpty()) ||
        !m_desktop->open(*tel)) {
        m_prompter.inform(
            QStringLiteral("Nessun programma per le chiamate telefoniche è configurato sul computer.\n"
                           "Comporre il numero: ") +
                number + QStringLiteral("\n") + s.patient.fullName.trimmed(),
            QStringLiteral("telefona"), PromptIcon::Information);
    }
}

void DispatchCommands::apri_documento(const QString &document)
{
    openHelpDocument(m_window, document, &m_prompter, &m_session.log());
}

void DispatchCommands::openHomePage()
{
    const QString address = m_session.settings()
                                .value(QStringLiteral("web"), QStringLiteral("home_page"), defaultHomePage())
                                .trimmed();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        !m_desktop->open(url.toString())) {
        m_prompter.inform(QStringLiteral("visualizzazione pagina non riuscita"));
    }
}

void DispatchCommands::essentialInstructions()
{
    m_prompter.inform(QStringLiteral("1 caricare paziente con doppio click sulla lista\r\n"
                                     "2 inserire ultimo INR\r\n"
                                     "3 premere invio 3 volte\r\n"
                                     "4 premere F5 per stampare\r\n"));
}
