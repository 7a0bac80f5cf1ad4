#pragma once

#include <QDialog>

class QTextEdit;

/// Shows the report stored with a reading, read only. It stands in for the report window
/// until the main window hands the readings browser one of its own.
class RilieviReportViewer : public QDialog {
    Q_OBJECT
public:
    /// `storedReport` as the archive keeps it: RTF or plain text; empty shows that no
    /// report is available.
    explicit RilieviReportViewer(const QString &storedReport, QWidget *parent = nullptr);

    /// The text shown, without formats.
    QString plainText() const;

private:
    QTextEdit *m_text = nullptr;
};
