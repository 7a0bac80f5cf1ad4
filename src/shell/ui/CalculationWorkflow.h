#pragma once

#include <QObject>
#include <memory>

class CalculationRunner;
class CuePlayer;
class MainWindowUi;
class Prompter;
class ReportWorkflow;
class Session;
class SqlDistributionTables;

/// The main window's calculation: Enter in the last INR or the name, F5 and the toolbar
/// run `brain` with the real windows; F4 opens the weekly dose entry of the drug.
class CalculationWorkflow : public QObject {
    Q_OBJECT
public:
    CalculationWorkflow(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                        ReportWorkflow &report, QWidget *window);
    ~CalculationWorkflow() override;

    /// One calculation for what the boxes hold; the report is laid out in the report area.
    void calculate();
    /// F4: the weekly dose entry; the dose box takes its result, Cancel keeps it.
    void enterWeeklyDose();

    CalculationRunner &runner() { return *m_runner; }

Q_SIGNALS:
    /// A report was composed and may be printed and stored.
    void reportComposed();

private:
    Session &m_session;
    Prompter &m_prompter;
    CuePlayer &m_cues;
    MainWindowUi &m_ui;
    ReportWorkflow &m_report;
    std::unique_ptr<SqlDistributionTables> m_tables;
    std::unique_ptr<CalculationRunner> m_runner;
};
