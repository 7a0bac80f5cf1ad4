#pragma once

#include "CalcWindowServices.h"
#include "TherapyInitiation.h"

#include <QObject>
#include <memory>

class CuePlayer;
class MainWindowUi;
class MillewinDrugTable;
class Prompter;
class ReportWorkflow;
class QWidget;
class Session;
class SqlDistributionTables;
struct ProtocolPageInputs;

/// The main window's "Situazioni speciali": the two starting schemes of a new therapy,
/// the protected suspension for surgery (the window `chirurgia` and its plan as the
/// report), and "Aggiornamento prontuario" of the heparin table.
class ProtocolCommands : public QObject {
    Q_OBJECT
public:
    ProtocolCommands(Session &session, Prompter &prompter, CuePlayer &cues, MainWindowUi &ui,
                     ReportWorkflow &report, QWidget *window);
    ~ProtocolCommands() override;

    /// "avvio ordinario TAO" and "avvio rapido TAO".
    void avvio(InitiationScheme scheme);
    /// "preparazione chirugia".
    void sospensione();
    /// "Aggiornamento prontuario".
    void aggiornaProntuario();

private:
    ProtocolPageInputs pageInputs(bool acenocoumarol) const;

    Session &m_session;
    Prompter &m_prompter;
    MainWindowUi &m_ui;
    ReportWorkflow &m_report;
    QWidget *m_window;
    CalcWindowServices m_services;
    std::unique_ptr<MillewinDrugTable> m_millewin;
    std::unique_ptr<SqlDistributionTables> m_tables;
};
