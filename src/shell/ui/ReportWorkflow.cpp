#include "ReportWorkflow.h"

#include "ArchiveDb.h"
#include "ArchiveFailure.h"
#include "CalcReport.h"
#include "Coverage.h"
#include "CoverageBar.h"
#include "CuePlayer.h"
#include "Database.h"
#include "DateFormat.h"
#include "FailureReport.h"
#include "HtmlPage.h"
#include "LogoWindow.h"
#include "MainWindowUi.h"
#include "MarginsWindow.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PageView.h"
#include "Paths.h"
#include "PatientListModel.h"
#include "PatientListPrint.h"
#include "PrinterChoice.h"
#include "PrinterWindow.h"
#include "Prompter.h"
#include "ReadingSaver.h"
#include "Readings.h"
#include "ReportEditing.h"
#include "ReportPrinting.h"
#include "ReportStartDate.h"
#include "ReportText.h"
#include "ReportTools.h"
#include "ReportWindow.h"
#include "RichTextEdit.h"
#include "RtfWriter.h"
#include "ServiceDb.h"
#include "Session.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kPageHint = QStringLiteral("Testo non editabile. Per modificare l'aspetto: F2 F8");

/// The note under the report page: the opening and closing tags of sizes 1 to 5.
const std::pair<const char *, const char *> kNoteSizes[5] = {
    {"<p align=center><h1>", "</h1></p>"},
    {"<p align=center><h2>", "</h2></p>"},
    {"<p align=center><h3>", "</h3></p>"},
    {"<p align=center><font face=Times size=3>", "</font></p>"},
    {"<p align=center><font face=Times size=2>", "</font></p>"},
};

} // namespace

ReportWorkflow::ReportWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                               std::function<void()> focusNext, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_cues(cues), m_ui(ui),
      m_focusNext(std::move(focusNext)), m_window(window)
{
    m_printer = PrinterChoice::defaultName();
    m_tools = new ReportTools(session, ui, window, [this] { stampa_referto(); }, [this] { aggiungi_note(); });
    connect(m_ui.printers, &QComboBox::activated, this,
            [this](int index) { choosePrinter(m_ui.printers->itemText(index)); });
    connect(m_ui.tool(11), &QToolButton::clicked, this, &ReportWorkflow::changeStartDate);
    m_ui.tool(11)->setEnabled(true);
    m_ui.printers->setEnabled(true);

    // The two views of the report.
    connect(m_ui.viewSwitch, &QPushButton::clicked, this, &ReportWorkflow::switchView);
    connect(m_ui.action(QStringLiteral("cambia_layout")), &QAction::triggered, this, &ReportWorkflow::switchView);
    m_ui.action(QStringLiteral("cambia_layout"))->setEnabled(true);
    m_ui.viewSwitch->setEnabled(true);
    connect(m_ui.preview, &QPushButton::clicked, this, &ReportWorkflow::preview);
    m_ui.preview->setEnabled(true);
    connect(m_ui.action(QStringLiteral("anteprima")), &QAction::triggered, this, &ReportWorkflow::preview);
    connect(m_ui.page, &QWebEngineView::loadFinished, this, [this] {
        if (m_ui.page->isVisible())
            m_ui.hint->setText(kPageHint);
    });
    // The page's own widget takes the focus, not the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && (now == m_ui.page || m_ui.page->isAncestorOf(now)))
            m_ui.hint->setText(kPageHint);
    });
    carica_stampanti();
}

// ---------------------------------------------------------------------------------------
// The composed report

void ReportWorkflow::present(const CalcReport &report)
{
    Session &s = m_session;
    QTextEdit *view = m_ui.report;
    ReportText::present(*view->document(), report.body, report.summaryLine, s.config.print, &s.log());
    view->moveCursor(QTextCursor::Start);
    m_composed = true;
    if (s.pazienteCaricato && s.patient.email.trimmed().size() > 8) {
        m_ui.action(QStringLiteral("email_referto"))->setEnabled(true);
        m_ui.contact[1]->setToolTip(QStringLiteral("servizio email disponibile > ") + s.patient.fullName +
                                    QLatin1Char(' ') + s.patient.email);
        m_ui.contact[1]->show();
    }

    s.log().write(QStringLiteral(">[start:tr_dose]valutazione html flag"));
    QString error;
    if (!composePage(report, m_pageText, &error)) {
        // The text report stands; only its page is missing.
        m_pageText.clear();
        m_prompter.inform(error + QStringLiteral(" Routine TRASFORMA codice interno da comunicare al supporto: ") +
                              QString::number(s.calc.error_step),
                          QStringLiteral("Velk"), PromptIcon::Critical);
        return;
    }
    if (s.config.htmlReport) {
        m_ui.page->writePage(m_pageText);
        showPageView(true);
    }
}

bool ReportWorkflow::composePage(const CalcReport &report, QString &page, QString *error)
{
    Session &s = m_session;
    const CalcState &c = s.calc;
    const EngineConfig &e = s.config.engine;
    HtmlPageInputs in;
    in.heading = e.messages[0].text;
    in.message4 = e.messages[4].text;
    in.message4On = e.messages[4].on;
    in.logo = s.config.logo;
    in.logoPath = s.config.logoFile;
    in.patientName = s.pazienteCaricato ? s.patient.fullName : m_ui.name->text().trimmed();
    in.sex = s.pazienteCaricato ? s.patient.sex : QString();
    in.acenocoumarol = c.drug == DrugKind::Acenocoumarol;
    in.rangeMin = c.range_min;
    in.rangeMax = c.range_max;
    in.previousInr = c.previous_inr;
    in.lastInr = c.last_inr;
    in.currentDose = c.current_dose;
    // The dose of the week the schedule gives, as the text states it.
    in.newDose = c.new_dose;
    in.doctorName = s.doctorName;
    in.now = s.clock().now();
    in.resourceFolder = Paths::resourceFolder();
    in.separator = s.decimalSeparator();
    if (s.pazienteCaricato) {
        in.patientId = s.patient.currentId;
        if (s.patient.coverage)
            in.coverage = s.patient.coverage->coverage;
        // The chart's nine latest stored values, read now: a reading stored since the
        // patient was loaded belongs to it.
        QString readError;
        if (s.archive())
            in.storedInr = Readings::latestInr(s.archive()->database(), s.patient.currentId, 9, &readError);
        if (!readError.isEmpty())
            ArchiveFailure::report(s, m_prompter, QStringLiteral("start:tr_dose"),
                                   QStringLiteral("gli ultimi valori INR del paziente"), readError,
                                   QStringLiteral("Il grafico del referto non mostra i valori precedenti."));
    }

    QList<HtmlCalendarRow> rows;
    rows.reserve(report.schedule.size());
    for (const ScheduleLine &line : report.schedule)
        rows.append({formatta_data(line.date, QStringLiteral("S")), line.pageText, line.picture, line.suspension});
    page.clear();
    HtmlPage builder(s.htmlLayout, in);
    return builder.compose(rows, s.config.drawTablets,
                           QStringLiteral("prossimo controllo: ") + formatta_data(c.next_control, QStringLiteral("S")),
                           page, error);
}

void ReportWorkflow::presentDocument(const QString &page, bool pageInFront, ReadingShaper shaper)
{
    m_readingShaper = std::move(shaper);
    m_pageText = page;
    m_ui.report->moveCursor(QTextCursor::Start);
    m_composed = true;
    m_ui.page->writePage(m_pageText);
    showPageView(pageInFront);
}

QMenu *ReportWorkflow::formatMenu() const
{
    return m_tools->formatMenu();
}

bool ReportWorkflow::pageViewShown() const
{
    return !m_ui.page->isHidden();
}

void ReportWorkflow::showPageView(bool shown)
{
    m_ui.page->setVisible(shown);
    m_ui.report->setVisible(!shown);
    m_ui.action(QStringLiteral("anteprima"))->setEnabled(shown);
    m_ui.preview->setVisible(shown);
}

void ReportWorkflow::firstActivation()
{
    showPageView(true);
}

void ReportWorkflow::switchView()
{
    if (pageViewShown()) {
        showPageView(false);
        return;
    }
    showPageView(true);
    // Written again, so that a note added meanwhile shows.
    m_ui.page->writePage(m_pageText);
}

void ReportWorkflow::preview()
{
    if (!pageViewShown())
        return;
    m_ui.page->preview();
}

void ReportWorkflow::aggiungi_note()
{
    if (!m_composed)
        return;
    const std::optional<QString> text = m_prompter.input(
        QStringLiteral("E' possibile aggiungere una riga di nota in fondo al referto\n"
                       "Sarà quindi richiesta una indicazione sulle dimensioni dei caratteri da impiegare\n"
                       "Digitare sotto il testo che comparirà in calce alla pagina"),
        QStringLiteral("Referto: ulteriori indicazioni"), QString());
    if (!text || text->isEmpty())
        return;
    const std::optional<QString> size = m_prompter.input(
        QStringLiteral("indicare dimensioni del carattere, con la cifre da  1 (molto grande)  a 5 (normale)\n"
                       " 0 per annullare. Non sarà possibile correggere il testo!"),
        QStringLiteral("Scelta carattere per nota aggiuntiva"), QStringLiteral("3"));
    bool number = false;
    const int n = size ? size->trimmed().toInt(&number) : 0;
    if (!number || n < 1 || n > 5)
        return;
    // The doctor's words are text, never markup of the page.
    m_pageText += QString::fromLatin1(kNoteSizes[n - 1].first) + text->toHtmlEscaped() +
                  QString::fromLatin1(kNoteSizes[n - 1].second);
    m_ui.page->writePage(m_pageText);
}

void ReportWorkflow::clearReport()
{
    Session &s = m_session;
    s.log().write(QStringLiteral("> [start:mod_rec_click]azzeramento referto step 1"));
    m_saved = false;
    // Nothing composed is left in hand either: a question about an empty report would
    // store a reading for a calculation that never finished.
    m_composed = false;
    m_readingShaper = nullptr;
    s.calc.cancelled = false;
    m_pageText.clear();
    m_ui.report->clear();
    applyReportFont();
    if (!m_ui.page->pageText().isEmpty())
        m_ui.page->writePage(QString());
    showPageView(false);
    s.log().write(QStringLiteral("> [start:mod_rec_click]azzeramento referto step 2"));
}

// ---------------------------------------------------------------------------------------
// Printing and storing

ReportPrinting::Outcome ReportWorkflow::stampa_rtf()
{
    if (m_ui.report->document()->isEmpty()) {
        m_prompter.inform(QStringLiteral("nulla da stampare"), QStringLiteral("Attenzione"), PromptIcon::Warning);
        return ReportPrinting::Outcome::Declined;
    }
    const QString printer = m_ui.printers->currentText().isEmpty() ? m_printer : m_ui.printers->currentText();
    if (!PrinterChoice::SelectPrinter(printer)) {
        m_prompter.inform(QStringLiteral("problemi con la stampante...\nstampante non disponibile: ") + printer);
        return ReportPrinting::Outcome::Failed;
    }
    m_printer = printer;
    if (m_session.config.htmlReport && pageViewShown()) {
        // The page as the doctor sees it, through the browser.
        return ReportPrinting::askAndPrint(printer, m_prompter, [&](QString *error) {
            return m_ui.page->print(printer, m_session.config.printDialog, m_prompter, error);
        });
    }
    return ReportPrinting::print(*m_ui.report->document(), printer, m_session.config.print.margins, m_prompter);
}

void ReportWorkflow::stampa_referto()
{
    // The reading is stored when its report reached the printer or the PDF file: a "No"
    // at the question, a PDF file not chosen or a printer that failed (the doctor was
    // told why) store nothing, and the report stays on screen to be printed again or
    // stored at the unprinted-report question. A second print of the same report (a jam,
    // a copy) stores nothing more.
    if (stampa_rtf() != ReportPrinting::Outcome::Printed)
        return;
    const bool storing = m_composed && !m_saved;
    if (storing && !salva_rilievo())
        return;
    m_saved = true; // printed: a free calculation has nothing more to offer either
    const QString notice = m_ui.hint->text();
    if (m_focusNext)
        m_focusNext();
    // The next control's hint must not hide that the reading was stored.
    if (storing && m_session.pazienteCaricato)
        m_ui.hint->setText(notice);
}

bool ReportWorkflow::salva_rilievo()
{
    Session &s = m_session;
    if (!s.pazienteCaricato || !s.archive())
        return true;
    const PatientInHand &h = s.patient;
    const CalcState &c = s.calc;
    NewReading r;
    r.patientId = h.currentId;
    r.date = c.start_date;
    r.lastInr = c.last_inr;
    r.currentDose = c.current_dose;
    r.newDose = c.new_dose;
    r.interval = c.interval_days;
    r.nextCheck = c.next_control;
    r.weekPattern = c.week_pattern;
    r.adjustment = c.user_adjustment;
    r.acenocoumarol = h.drug == DrugKind::Acenocoumarol;
    r.vitaminKAlert = c.vitk_alert;
    r.reportRtf = RtfWriter::write(*m_ui.report->document());
    // The patient's last report: the page once there is one, the rich text until then.
    r.patientReport = m_pageText.isEmpty() ? r.reportRtf : m_pageText;
    r.doctorCode = s.doctorCode;
    if (m_readingShaper && !m_readingShaper(r))
        return false;
    const SavedReading saved = ::salva_rilievo(*s.archive(), r);
    if (!saved.ok) {
        FailureReport::show(m_prompter, &s.log(), QStringLiteral("start:salva_rilievo"),
                            {QStringLiteral("Il rilievo non è stato salvato:\n") +
                                 ArchiveFailure::saveReason(&s.archive()->database(), saved.error),
                             QStringLiteral("Velk"), PromptButtons::Ok, PromptIcon::Critical});
        return false;
    }
    m_saved = true;
    // The doctor sees the reading stored: the status line says so, and "ultimo
    // prospetto" is its date from now on.
    m_ui.hint->setText(QStringLiteral("rilievo archiviato: INR ") +
                       NumberFormat::general(r.lastInr, s.decimalSeparator()) +
                       QStringLiteral(" del ") + r.date.toString(QStringLiteral("dd/MM/yyyy")));
    m_ui.lastReportDate->setText(r.date.toString(QStringLiteral("dd/MM/yyyy")));
    // A patient without readings when he was loaded has only this one: no coverage yet.
    if (recomputesCoverage(h.lastReading)) {
        s.log().write(QStringLiteral(">[start:salva_rilievo]salvataggio eseguito - chiama funzione copertura"));
        QString error;
        if (const std::optional<Coverage> coverage =
                nuova_copertura(s.archive()->database(), h.currentId, h.min, h.max, &error)) {
            s.patient.coverage = coverage;
            CoverageBar::draw(m_ui, *coverage, s.decimalSeparator());
        } else if (!error.isEmpty()) {
            ArchiveFailure::report(
                s, m_prompter, QStringLiteral("start:salva_rilievo"),
                QStringLiteral("i rilievi per la copertura"), error,
                QStringLiteral("Il rilievo è stato salvato; la copertura mostrata non è aggiornata."));
        }
    }
    Q_EMIT readingSaved(saved.codice);
    return true;
}

bool ReportWorkflow::richiedi_salvataggio()
{
    if (!m_composed || m_saved)
        return true;
    if (!m_session.pazienteCaricato) {
        // A free calculation has no patient in the archive: there is nothing to store,
        // only the report to lose.
        const PromptAnswer answer = m_prompter.ask(
            {QStringLiteral("Questo referto non è stato stampato.\n"
                            "Il paziente non è in archivio: il referto non può essere salvato.\n"
                            "Premere [SI] o [No] per proseguire senza stampa, [Cancel] per annullare"),
             QStringLiteral("Velk  - Attenzione"), PromptButtons::YesNoCancel, PromptIcon::Warning});
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    }
    const PromptAnswer answer = m_prompter.ask(
        {QStringLiteral("Questo referto non è stato stampato e pertanto non è stato salvato.\n"
                        "Premere [SI] per salvare, [No] per proseguire senza archiviazione, [Cancel] per annullare"),
         QStringLiteral("Velk  - Attenzione"), PromptButtons::YesNoCancel, PromptIcon::Warning});
    if (answer == PromptAnswer::Yes)
        return salva_rilievo(); // a report the archive refused stays on screen
    return answer == PromptAnswer::No;
}

// ---------------------------------------------------------------------------------------
// Start date

void ReportWorkflow::changeStartDate()
{
    Session &s = m_session;
    const QDate today = s.clock().today();
    const std::optional<QDate> chosen = m_prompter.chooseDate(today);
    if (chosen) {
        s.calc.start_date = *chosen;
        if (m_prompter.ask({ReportStartDate::confirmation(*chosen), QStringLiteral("confermare variazione"),
                            PromptButtons::YesNo, PromptIcon::Information}) != PromptAnswer::Yes) {
            s.calc.start_date = today;
            return;
        }
    }
    if (!ReportStartDate::accepted(chosen.value_or(today), today)) {
        m_prompter.inform(ReportStartDate::refusal());
        s.calc.start_date = today;
    }
    m_ui.inputs[2]->setFocus();
}

// ---------------------------------------------------------------------------------------
// Printers and print settings

void ReportWorkflow::carica_stampanti()
{
    const QSignalBlocker block(m_ui.printers);
    m_ui.printers->clear();
    m_ui.printers->addItems(PrinterChoice::deviceNames());
    m_ui.printers->setCurrentIndex(std::max(0, m_ui.printers->findText(m_printer)));
}

void ReportWorkflow::choosePrinter(const QString &name)
{
    if (!PrinterChoice::SelectPrinter(name)) {
        m_prompter.inform(QStringLiteral("problemi con la selezione del dispositivo: stampante non disponibile"));
        return;
    }
    m_printer = name;
}

void ReportWorkflow::readPrinterSetting()
{
    Session &s = m_session;
    s.log().write(QStringLiteral(">[start: frm_activate]ricerca stampante di default"));
    if (!s.service())
        return;
    s.config.printDialog = s.service()->record(44).switchOn;
    const ConfigRecord r = s.service()->record(2);
    s.config.usePrinter = r.switchOn;
    s.config.printer = r.testo;
    if (r.switchOn && PrinterChoice::SelectPrinter(r.testo)) {
        m_printer = r.testo;
        const QSignalBlocker block(m_ui.printers);
        m_ui.printers->setCurrentIndex(std::max(0, m_ui.printers->findText(m_printer)));
    }
}

void ReportWorkflow::applyReportFont()
{
    const PrintSettings &p = m_session.config.print;
    m_ui.report->document()->setDefaultFont(p.font.font());
    if (m_ui.report->document()->isEmpty())
        m_ui.report->setCurrentCharFormat(ReportText::reportFormat(p.font));
}

void ReportWorkflow::openMargins()
{
    Session &s = m_session;
    if (!s.service())
        return;
    MarginsWindow window(s.service()->db(), s.config.print, m_prompter, s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.setLogoOpener([this] { openLogo(); });
    const bool accepted = window.exec() == QDialog::Accepted;
    // The font is stored as soon as it is chosen; the rest only with OK.
    PrintSettings print = accepted ? window.settings() : s.config.print;
    print.font = window.settings().font;
    s.config.setPrint(print);
    applyReportFont();
}

void ReportWorkflow::openLogo()
{
    Session &s = m_session;
    if (!s.service())
        return;
    const QString resources = Paths::resourceFolder();
    LogoWindow window(*s.service(), m_prompter, resources + QStringLiteral("/logo"), resources, m_window);
    window.setSettings(&s.settings());
    window.exec();
    s.config.logo = window.logoOn();
    s.config.logoFile = window.logoFile();
}

void ReportWorkflow::openPrinters()
{
    Session &s = m_session;
    if (!s.service())
        return;
    PrinterWindow window(*s.service(), m_prompter, m_printer, m_window);
    window.setSettings(&s.settings());
    window.exec();
    m_printer = window.current();
    s.config.printDialog = window.showDialog();
    s.config.usePrinter = !window.remembered().isEmpty();
    s.config.printer = window.remembered();
    carica_stampanti();
}

void ReportWorkflow::openStoredReport(const QString &storedReport)
{
    Session &s = m_session;
    ReportWindow window(storedReport, s.config.print.margins, m_prompter, [this] { return m_printer; }, m_window);
    window.setSettings(&s.settings());
    window.setLog(&s.log());
    window.exec();
}

void ReportWorkflow::stampa_elenco()
{
    Session &s = m_session;
    if (!s.archive() || m_ui.listModel->rowCount() < 1)
        return;
    QString error;
    const QList<PatientListLine> lines = PatientListPrint::read(s.archive()->db(), &error);
    if (!error.isEmpty()) {
        ArchiveFailure::report(s, m_prompter, QStringLiteral("start:stampa_elenco"),
                               QStringLiteral("l'elenco dei pazienti"), error,
                               QStringLiteral("Nulla è stato stampato."));
        return;
    }
    if (lines.isEmpty())
        return;
    if (m_prompter.ask({QStringLiteral("Stampare elenco pazienti su ") + m_printer + QStringLiteral("?"), {},
                        PromptButtons::YesNo, PromptIcon::Question}) != PromptAnswer::Yes)
        return;
    std::unique_ptr<QPrinter> printer = PrinterChoice::open(m_printer, m_prompter, &error);
    if (!printer) {
        if (!error.isEmpty())
            m_prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
        return;
    }
    if (PatientListPrint::print(lines, s.config.engine.messages[0].text, s.clock().today(), *printer,
                                s.config.print.margins, s.decimalSeparator(), &error) == 0)
        m_prompter.inform(QStringLiteral("problemi con la stampante...\n") + error);
}
