/*
 * Implements the engine's dialog interfaces by building each window over m_parent, running it
 * modally with exec and reading its answer once exec returns. Each window lives on the stack for
 * one call, except the acenocoumarol dose entry, which is kept in a QPointer and reused for the
 * whole run.
 */
#include "QtCalcDialogs.h"

#include "CalendarWindow.h"
#include "ConfermaWindow.h"
#include "ControlloWindow.h"
#include "DoseEntryWindow.h"
#include "ManualDistributionWindow.h"
#include "RischioWindow.h"
#include "ThinkingWindow.h"

QtCalcDialogs::QtCalcDialogs(CalcWindowServices services, QWidget *parent)
    : m_services(std::move(services)), m_parent(parent)
{
    // from now on the program's date questions are answered in frmCalendar
    CalendarWindow::installAsDatePicker(m_services.settings, m_services.clock);
}

QtCalcDialogs::~QtCalcDialogs()
{
    delete m_doseA.data(); // null once its parent window has taken it away
}

ConfirmationAnswer QtCalcDialogs::confirm(const ConfirmationRequest &request)
{
    ConfermaWindow window(request, m_services, m_parent);
    window.exec();
    return window.answer();
}

std::optional<BleedingRisk> QtCalcDialogs::chooseRisk(float, const QString &explanation)
{
    RischioWindow window(explanation, m_services, m_parent);
    window.exec();
    return window.choice(); // however it was closed, the choice shown stands
}

std::optional<QDate> QtCalcDialogs::chooseControl(const NextControlInputs &inputs,
                                                  const NextControlProposal &proposal)
{
    ControlloWindow window(inputs, proposal, m_services, m_parent);
    window.exec();
    return window.chosen();
}

ManualDistributionAnswer QtCalcDialogs::distribute(const ManualDistributionRequest &request)
{
    ManualDistributionWindow window(request, m_services, m_parent);
    window.exec();
    return window.answer();
}

void QtCalcDialogs::think()
{
    ThinkingWindow window(m_thinkingMs, m_parent);
    window.exec();
}

std::optional<float> QtCalcDialogs::enterWeeklyDose(DrugKind drug, bool no_quarters)
{
    // Warfarin gets a fresh window on each call, built with the current no_quarters.
    if (drug == DrugKind::Warfarin) {
        DoseEntryWindow window(drug, no_quarters, m_services, m_parent);
        window.exec();
        return window.result();
    }
    // Built once with m_parent as its parent and then reused, so its selections survive between F4
    // presses; no_quarters is passed as false for it.
    if (!m_doseA)
        m_doseA = new DoseEntryWindow(drug, false, m_services, m_parent);
    m_doseA->exec();
    return m_doseA->result();
}
