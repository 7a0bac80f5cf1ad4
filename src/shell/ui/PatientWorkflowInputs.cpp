#include "PatientWorkflow.h"

#include <algorithm>

#include "AdverseEvent.h"
#include "ArchiveDb.h"
#include "ArchiveFailure.h"
#include "Coverage.h"
#include "CoverageBar.h"
#include "CuePlayer.h"
#include "DoseRounding.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "NumericLineEdit.h"
#include "PatientList.h"
#include "PatientListModel.h"
#include "PatientLoader.h"
#include "Prompter.h"
#include "ReportWorkflow.h"
#include "RichText.h"
#include "RichTextEdit.h"
#include "Session.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

// The patient side of the main window: its input boxes, the target and the keys.

namespace {

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Inputs

void PatientWorkflow::moveFocusOn()
{
    m_focusNext();
    m_cues.play(1);
}

void PatientWorkflow::inputReturn(int box)
{
    if (box == 2 && m_session.pazienteCaricato && NumberFormat::parseOrZero(m_ui.inputs[2]->text()) > 0) {
        Q_EMIT calculationRequested();
        return;
    }
    moveFocusOn();
}

void PatientWorkflow::setFreeDrug(bool acenocoumarol)
{
    m_session.patient.drug = acenocoumarol ? DrugKind::Acenocoumarol : DrugKind::Warfarin;
    m_session.calc.drug = m_session.patient.drug;
    m_ui.noQuarters->setEnabled(!acenocoumarol);
}

void PatientWorkflow::stepTarget(bool up)
{
    // Single precision, tenths, within 1.5 and 4.5; an empty box counts as 0.
    float value = float(NumberFormat::parseOrZero(m_ui.target->text()));
    value = up ? std::min(value + 0.1f, 4.5f) : std::max(value - 0.1f, 1.5f);
    const QString text = NumberFormat::pattern(value, QStringLiteral("#0.0#"), m_session.decimalSeparator());
    if (text == m_ui.target->text())
        return;
    const QString before = m_ui.target->text();
    m_ui.target->setText(text);
    if (!targetChanged())
        m_ui.target->setText(before);
}

bool PatientWorkflow::targetChanged()
{
    // A report composed for the old target is offered for storing first; Cancel keeps
    // it, and the target goes back to what it was.
    if (!offerUnsavedReport()) {
        m_ui.target->setText(m_acceptedTarget.isEmpty() ? m_session.defaultTargetText() : m_acceptedTarget);
        return false;
    }
    m_acceptedTarget = m_ui.target->text();
    if (!m_ui.report->document()->isEmpty())
        m_report.clearReport();
    // The next calculation takes its range from the new target, for a loaded patient too.
    m_session.calc.range_min = 0;
    m_session.calc.range_max = 0;
    return true;
}

void PatientWorkflow::checkTarget()
{
    float value = float(NumberFormat::parseOrZero(m_ui.target->text()));
    if (value < 1.5f) {
        m_prompter.inform(
            QStringLiteral("target INR inferiore al minimo consentito. Verrà adottato il valore 1,5"));
        value = 1.5f;
    } else if (value > 4.5f) {
        m_prompter.inform(
            QStringLiteral("target INR superiore al massimo consentito. Verrà adottato il valore 4,5"));
        value = 4.5f;
    }
    const QString text = NumberFormat::pattern(value, QStringLiteral("#.#"), m_session.decimalSeparator());
    if (text == m_ui.target->text())
        return;
    const bool changed = NumberFormat::parseOrZero(text) != NumberFormat::parseOrZero(m_ui.target->text());
    m_ui.target->setText(text);
    if (changed)
        targetChanged();
}

// ---------------------------------------------------------------------------------------
// Keys

bool PatientWorkflow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();

    if (watched == m_ui.search) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut)
            setFocusHighlight(m_ui.search, type == QEvent::FocusIn);
        if (isEnter(event)) {
            loadFirstRow(true);
            return true;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (watched == m_ui.inputs[i] && isEnter(event)) {
            inputReturn(i);
            return true;
        }
    if (watched == m_ui.target) {
        if (isEnter(event)) {
            moveFocusOn();
            return true;
        }
        if (type == QEvent::FocusOut) {
            // Only when the doctor moves to another control, not when a message or another
            // window takes the focus away.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                checkTarget();
        }
    }
    if (watched == m_ui.name && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(event)) {
            m_cues.play(1);
            Q_EMIT calculationRequested();
            return true;
        }
        // At most 35 characters typed; a longer text put there on loading stays whole.
        const QString typed = key->text();
        if (typed.size() == 1 && typed.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
            m_ui.name->text().size() - m_ui.name->selectedText().size() >= 35)
            return true;
    }
    if ((watched == m_ui.listMode[0] || watched == m_ui.listMode[1]) && isEnter(event)) {
        moveFocusOn();
        return true;
    }
    if (watched == m_ui.list && isEnter(event)) {
        const int row = m_ui.list->currentIndex().row();
        if (row >= 0 && !offerUnsavedReport())
            return true;
        loadRow(row, false);
        if (row >= 0)
            m_ui.list->selectRow(row);
        return true;
    }
    // The type first: the list is asked for its viewport only while it is whole.
    if (type == QEvent::ContextMenu && (watched == m_ui.list || watched == m_ui.list->viewport())) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() != QContextMenuEvent::Keyboard || m_session.pazienteCaricato)
            showPatientMenu(menuEvent->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
