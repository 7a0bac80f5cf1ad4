#pragma once

#include "PatientLoader.h"
#include "Readings.h"

#include <QDialog>
#include <functional>
#include <optional>

class ArchiveDb;
class Clock;
class CuePlayer;
class DiagnosticLog;
class Prompter;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QTableWidget;
class ReadingsGraphView;
class Settings;

/// The window `rilievi`: the readings of the loaded patient with their graph and figures,
/// where the doctor corrects, adds, deletes, copies and prints them.
///
/// It reads and writes the archive itself; the main window opens it modally while a
/// patient is loaded and, when `readingsChanged()`, refreshes what it shows of him.
class RilieviWindow : public QDialog {
    Q_OBJECT
public:
    /// Gives the printer to print on (nullptr: the print is dropped); by default the
    /// printer named by `setPrinterName`, or the system's default.
    using PrinterProvider = std::function<QPrinter *()>;
    /// Opens the stored report of a reading ("mostra referto").
    using ReportOpener = std::function<void(int codice, const QString &storedReport)>;
    /// Opens a help page of the program ("rilievi.htm").
    using HelpOpener = std::function<void(const QString &page)>;

    RilieviWindow(ArchiveDb &archive, const QString &patientId, Prompter &prompter, CuePlayer &cues,
                  const Clock &clock, QWidget *parent = nullptr);
    ~RilieviWindow() override;

    // Set before the window is shown: the list is filled when it first shows.
    void setSettings(Settings *settings) { m_settings = settings; }
    void setLog(const DiagnosticLog *log) { m_log = log; }
    void setDecimalSeparator(QChar separator);
    void setPrinterProvider(PrinterProvider provider) { m_printerProvider = std::move(provider); }
    /// The printer named in the questions before printing.
    void setPrinterName(const QString &name) { m_printerName = name; }
    /// Until set, a read-only viewer shows the stored report.
    void setReportOpener(ReportOpener opener) { m_reportOpener = std::move(opener); }
    void setHelpOpener(HelpOpener opener) { m_helpOpener = std::move(opener); }

    /// True once a reading was added, corrected or deleted.
    bool readingsChanged() const { return m_changed; }
    /// The codice of the reading being edited; 0 when no row was chosen.
    int editedCodice() const { return m_editedCodice; }

    /// Double click or Enter on a row of the list: the row goes into the editing boxes.
    void editRow(int row);
    void insertReading(); ///< "INSERT"
    void updateReading(); ///< "UPDATE"
    void clearBoxes();    ///< "CLEAR"
    void deleteReading(); ///< "DELETE" and the Delete key on the list
    void showInfo();      ///< "?"
    void copyGrid();      ///< "copia griglia"
    void printGraph();    ///< "stampa grafico"
    void printText();     ///< "stampa testo"
    void printWindow();   ///< "Stampa finestra"
    void showReport();    ///< "mostra referto"
    void restoreSize();   ///< "ripristina dimensioni form"
    /// "mostra solo ultimo anno": only the readings of the last 365 days, or all again.
    void setLastYearOnly(bool on);
    /// Picks a date for the date box from the calendar.
    void chooseDate();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    /// A write the archive refused: told, logged and printed on standard error.
    void reportWriteError(const QString &error);
    void buildMenus(class QMenuBar *bar);
    void buildStatus(class QGroupBox *frame);
    void frmLoad();
    void fillList();
    void afterButton();
    void showPatient();
    void showStatistics();
    void showCoverage();
    void drawGraph();
    void submit(bool update);
    void setEdited(int codice);
    void focusBox(int box);
    bool numberKey(QLineEdit *box, class QKeyEvent *key);
    QPrinter *printer();
    QString printerName() const;
    QStringList patientLines() const;
    QString figure(double value) const;
    QString number(double value) const;
    /// Empty for a missing value (a reading without an INR).
    QString number(const std::optional<double> &value) const;
    void write(const QString &text) const;
    QList<Reading> shownRows() const;

    ArchiveDb &m_archive;
    QString m_patientId;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    const Clock &m_clock;
    Settings *m_settings = nullptr;
    const DiagnosticLog *m_log = nullptr;
    QChar m_separator = QLatin1Char(',');
    PrinterProvider m_printerProvider;
    QString m_printerName;
    ReportOpener m_reportOpener;
    HelpOpener m_helpOpener;
    std::unique_ptr<QPrinter> m_defaultPrinter;

    QTableWidget *m_grid = nullptr;       // Grid1
    QLabel *m_status[11] = {};            // Label1(0) ... Label1(9), and the time in range
    ReadingsGraphView *m_graph = nullptr; // Picture1
    QLabel *m_pointerInr = nullptr;       // Label2
    QListWidget *m_inrList = nullptr;     // List5
    QListWidget *m_dateList = nullptr;    // List1
    QLineEdit *m_boxes[4] = {};           // Text4(0) ... Text4(3)
    QLabel *m_editedRow = nullptr;        // Label7
    QPushButton *m_commands[5] = {};      // Command3(0) ... Command3(4)
    QAction *m_lastYear = nullptr;

    QList<Reading> m_readings; // every reading of the query, latest first
    std::optional<LoadedPatient> m_patient;
    int m_editedCodice = 0;
    bool m_loaded = false;
    bool m_changed = false;
};
