#pragma once

#include "ReportPrinting.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class CuePlayer;
class MainWindowUi;
class Prompter;
class QMenu;
class ReportTools;
class QWidget;
class Session;
struct CalcReport;
struct NewReading;

/// The report area of the main window: the composed report in the text view with its
/// editing tools and pop-up menu, the start date of the report, the printer list,
/// printing, storing the reading when the report is printed (`salva_rilievo`) and the
/// question about a report that would be lost; the print settings windows and the
/// printed patient list.
class ReportWorkflow : public QObject {
    Q_OBJECT
public:
    /// `focusNext` moves the focus to the next control of the window.
    ReportWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                   std::function<void()> focusNext, QWidget *window);

    /// Lays a composed report out in the text view (report font, tab stops, summary line,
    /// bold runs) and marks it composed.
    void present(const CalcReport &report);
    /// Shapes the reading stored with a document; false when nothing may be stored (the
    /// doctor was told why).
    using ReadingShaper = std::function<bool(NewReading &)>;
    /// A document of its own (a protocol's plan) whose text the text view already
    /// holds: its page, the view to show, and how its reading differs from the
    /// calculation's (nothing: the calculation state as it stands). Marks it composed.
    void presentDocument(const QString &page, bool pageInFront, ReadingShaper shaper = {});
    /// Empties the report before a calculation and on reset: the text, the page text and
    /// the flags.
    void clearReport();

    bool composed() const { return m_composed; }
    bool saved() const { return m_saved; }
    /// The report page of the composed report, with the note added under it.
    QString pageText() const { return m_pageText; }
    /// True while the page view is in front of the text view.
    bool pageViewShown() const;

    /// The main window's first activation: the (empty) page view in front.
    void firstActivation();
    /// `Command3` and "cambia layout  referto": the text view and the page view change
    /// places.
    void switchView();
    /// `Command5` and "anteprima di stampa": the print preview of the page view.
    void preview();
    /// `Command4(2)`: a line of note under the report page, in one of five sizes.
    void aggiungi_note();

    /// Prints the view in front on the printer of the list, after asking: what came of
    /// it (nothing to print counts as declined).
    ReportPrinting::Outcome stampa_rtf();
    /// "Stampa Prospetto": prints, then stores the composed report's reading once.
    void stampa_referto();
    /// Stores the reading of the composed report for the patient in hand; false when
    /// the archive refused it (the doctor was told).
    bool salva_rilievo();
    /// Asks about a composed report neither printed nor stored: true to go on (after
    /// storing on Yes), false when the doctor cancels.
    bool richiedi_salvataggio();

    /// `Picture1(11)`: the first day of the report's calendar.
    void changeStartDate();

    /// Fills the printer list and selects the printer in use.
    void carica_stampanti();
    /// The printer the reports go to.
    QString currentPrinter() const { return m_printer; }
    /// Activation: the printer remembered for the practice and the print-dialog switch.
    void readPrinterSetting();
    /// Activation: the report font becomes the text view's insertion format.
    void applyReportFont();

    /// "margini e font", "inserimento logo", the printer window, "stampa elenco".
    void openMargins();
    void openLogo();
    void openPrinters();
    void stampa_elenco();
    /// The window `report` on a reading's stored report (the readings browser opens it).
    void openStoredReport(const QString &storedReport);

    /// The pop-up menu `txt_format` of the text view.
    QMenu *formatMenu() const;

Q_SIGNALS:
    /// A reading was stored for the patient in hand: its `codice` in the archive.
    void readingSaved(int codice);

private:
    /// The report page of a composed report; false (the reason in `error`) when it
    /// cannot be built.
    bool composePage(const CalcReport &report, QString &page, QString *error);
    void showPageView(bool shown);
    void choosePrinter(const QString &name);

    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi &m_ui;
    std::function<void()> m_focusNext;
    QWidget *m_window;
    ReportTools *m_tools = nullptr;
    bool m_composed = false;
    bool m_saved = false;
    QString m_pageText; ///< the report page, empty until a report is composed
    ReadingShaper m_readingShaper; ///< the document in hand's own reading, cleared with it
    QString m_printer;
};
