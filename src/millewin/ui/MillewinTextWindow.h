#pragma once

#include "ExamCodes.h"

#include <QDialog>

class MillewinConnection;
class Prompter;
class QPlainTextEdit;

/// A list of text lines shown for reading, copying and saving (the exam catalogue's
/// look-ups).
class MillewinTextWindow : public QDialog {
    Q_OBJECT
public:
    MillewinTextWindow(const QString &title, const QString &text, Prompter &prompter,
                       QWidget *parent = nullptr);

    /// A look-up in Millewin's exam catalogue ("Cerca codici INR" of the import window):
    /// the rows found, shown in this window.
    static void cerca_codici(ExamCodes::LookupBy by, MillewinConnection &connection, Prompter &prompter,
                             QWidget *parent = nullptr);

    /// "Copia": the whole text on the clipboard.
    void copy();
    /// "Salva...": the text into a file the doctor chooses.
    void save();

private:
    Prompter &m_prompter;
    QPlainTextEdit *m_text = nullptr;
};
