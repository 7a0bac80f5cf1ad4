#include "RegisterCommands.h"

#include "ArchiveDb.h"
#include "FrmAccessiWindow.h"
#include "FrmModificheWindow.h"
#include "FrmParmaWindow.h"
#include "FrmRichiamiWindow.h"
#include "FrmStatWindow.h"
#include "MainWindowUi.h"
#include "PatientWorkflow.h"
#include "Session.h"

#include <QAction>
#include <QToolButton>

RegisterCommands::RegisterCommands(Session &session, Prompter &prompter, MainWindowUi &ui,
                                   PatientWorkflow &patients, QWidget *window)
    : QObject(window), m_session(session), m_prompter(prompter), m_ui(ui), m_patients(patients),
      m_window(window)
{
    auto on = [this](const char *name, auto slot) {
        QAction *a = m_ui.action(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(true);
    };
    on("statistiche", &RegisterCommands::statistiche);
    connect(m_ui.reportTools[7], &QToolButton::clicked, this, &RegisterCommands::statistiche);
    m_ui.reportTools[7]->setEnabled(true);
    on("report_fcsa", &RegisterCommands::reportFcsa);
    on("report_xml", &RegisterCommands::reportFcsa);
    on("rapporto_giornaliero", &RegisterCommands::rapportoGiornaliero);
    on("pazienti_da_richiamare", &RegisterCommands::pazientiDaRichiamare);
    on("modifiche_dose", &RegisterCommands::modificheDose);
}

void RegisterCommands::statistiche()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    s.log().write(QStringLiteral(">[start:statistiche]apertura statistiche"));
    FrmStatWindow window(s.archive()->database(), m_prompter, s.clock(), s.doctorName, s.decimalSeparator(),
                         s.dataFolder(), m_window);
    window.setSettings(&s.settings());
    window.exec();
}

void RegisterCommands::reportFcsa()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    s.log().write(QStringLiteral(">[start:report_fcsa]apertura report FCSA"));
    FrmParmaWindow window(s.archive()->database(), m_prompter, s.clock(), m_patientNumber, s.dataFolder(),
                          s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.exec();
}

void RegisterCommands::rapportoGiornaliero()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    FrmAccessiWindow window(s.archive()->database(), m_prompter, s.clock(), s.doctorName,
                            s.decimalSeparator(), s.dataFolder(), m_window);
    window.setSettings(&s.settings());
    window.exec();
}

void RegisterCommands::pazientiDaRichiamare()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    FrmRichiamiWindow window(s.archive()->database(), m_prompter, s.clock(), s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    QString chosen;
    window.setPatientOpener([&chosen](const QString &id) { chosen = id; });
    window.exec();
    // Loaded once the window is closed, after the question on a report not yet printed.
    if (!chosen.isEmpty() && m_patients.offerUnsavedReport())
        m_patients.loadPatient(chosen);
}

void RegisterCommands::modificheDose()
{
    Session &s = m_session;
    if (!s.archive())
        return;
    FrmModificheWindow window(s.archive()->database(), m_prompter, s.clock(), s.decimalSeparator(), m_window);
    window.setSettings(&s.settings());
    window.exec();
}
