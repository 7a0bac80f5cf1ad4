#pragma once

#include "MillewinImport.h"
#include "MillewinLink.h"

#include <QDialog>
#include <optional>

class DiagnosticLog;
class MillewinConnection;
class Prompter;
class QLabel;
class QLineEdit;
class QTableWidget;
class Settings;

/// The import window `millewindb`: the doctor searches Millewin's patients, picks one and
/// one of his open problems, and IMPORTA hands the patient back with his address and his
/// past INR results.
class MillewindbWindow : public QDialog {
    Q_OBJECT
public:
    MillewindbWindow(MillewinConnection &connection, Prompter &prompter, const QString &mode,
                     const QString &inrNtCode, QWidget *parent = nullptr);

    void setSettings(Settings *settings) { m_settings = settings; }
    void setLog(DiagnosticLog *log);

    /// Shows the window modally: the patient imported, or nothing when cancelled.
    std::optional<MillewinLink> run();

    /// The search box's text changed.
    void search(const QString &text);
    /// A click on a row of the patient grid (0 is the first patient).
    void choosePatientRow(int row);
    /// A click on a row of the problem grid.
    void chooseProblemRow(int row);
    /// Enter in the search box: with exactly one patient listed, he is chosen.
    void enterInSearch();
    /// IMPORTA: false while the window stays open.
    bool importa();
    /// "ripristina dimensioni ".
    void restoreSize();

    const MillewinLink &link() const { return m_link; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    /// A statement failed: the doctor is told, the log keeps it.
    void readFailure(const QString &error);
    void showPatients(const QList<MillewinImport::PatientRow> &rows);
    void showProblems(const QList<MillewinImport::ProblemRow> &rows);
    void emptyGrid(QTableWidget *grid);

    MillewinConnection &m_connection;
    Prompter &m_prompter;
    QString m_inrNtCode;
    Settings *m_settings = nullptr;
    const DiagnosticLog *m_log = nullptr;
    bool m_searchFailed = false; ///< the last search failed (and the doctor was told)
    MillewinLink m_link;
    bool m_patientChosen = false;
    bool m_imported = false;
    QList<MillewinImport::PatientRow> m_patients;
    QList<MillewinImport::ProblemRow> m_problems;

    QLineEdit *m_search = nullptr;
    QTableWidget *m_dg1 = nullptr;
    QTableWidget *m_dg2 = nullptr;
    QLabel *m_blue = nullptr;
    QLabel *m_red = nullptr;
    QLabel *m_hint = nullptr;
};
