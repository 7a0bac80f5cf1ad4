#pragma once

#include <QDialog>

class QPlainTextEdit;

/// The analysis of the surgery window in a text window of its own, to read, edit and
/// copy elsewhere ("trasferisci analisi").
class AnalysisTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit AnalysisTextWindow(const QString &text, QWidget *parent = nullptr);

    /// Puts the whole text on the clipboard.
    void copy();

private:
    QPlainTextEdit *m_text = nullptr;
};
