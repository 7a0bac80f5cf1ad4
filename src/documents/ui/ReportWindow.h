#pragma once

#include "PrintSettings.h"

#include <QDialog>
#include <functional>

class DiagnosticLog;
class Prompter;
class RichTextEdit;
class Settings;

/// The window `report`: the report stored with one reading (`rilievi.referto`), to read,
/// save as an RTF file (F2) or print (F5). Esc and F12 close it.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    /// `printer` names the printer in use (the main window's choice) when printing.
    ReportWindow(const QString &storedReport, const PageMargins &margins, Prompter &prompter,
                 std::function<QString()> printer, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    void setLog(const DiagnosticLog *log) { m_log = log; }

    /// "salva": the text as an RTF file chosen by the doctor (cancel does nothing).
    void salva();
    /// "stampa": asks and prints page by page inside the margins.
    void stampa();

    RichTextEdit *text() const { return m_text; }

protected:
    void done(int result) override;

private:
    RichTextEdit *m_text = nullptr;
    PageMargins m_margins;
    Prompter &m_prompter;
    std::function<QString()> m_printer;
    Settings *m_settings = nullptr;
    const DiagnosticLog *m_log = nullptr;
};
