/*
 * Filters the key presses of one QLineEdit before the box sees them; returning true swallows a key
 * and false lets the box handle it. Enter and Return always run the callback and are swallowed,
 * and Tab plays a cue and passes. After that, shortcuts, non-printing keys and ASCII digits pass,
 * a point or comma becomes the service's separator, and a minus passes only at the start when
 * setAllowMinus allowed it.
 */
#include "DecimalKeyFilter.h"

#include "CalcWindowServices.h"

#include <QKeyEvent>
#include <QLineEdit>

DecimalKeyFilter::DecimalKeyFilter(QLineEdit *box, const CalcWindowServices &services,
                                   int refusedSeparatorCue, std::function<void()> onEnter)
    : QObject(box), m_box(box), m_services(services), m_refusedSeparatorCue(refusedSeparatorCue),
      m_onEnter(std::move(onEnter))
{
    // The box is also the parent, so the filter lives exactly as long as the box.
    box->installEventFilter(this);
}

bool DecimalKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_onEnter)
            m_onEnter();
        // Enter is swallowed even with no callback, so it never reaches the box or the dialog's
        // default button.
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_services.cue(1);
        // Tab passes on, so focus moves as usual after the cue.
        return false;
    default:
        break;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // shortcuts (copy, paste, undo) are the box's own
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, Delete, arrows, Home, End
    const QChar c = text.at(0);
    // Only ASCII digits pass; digits of other scripts fall through to the final refusal.
    if (c.isDigit() && c.unicode() < 128)
        return false;
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        // the text that stays once the selection is replaced
        QString rest = m_box->text();
        if (m_box->hasSelectedText())
            rest.remove(m_box->selectionStart(), m_box->selectedText().size());
        // Only the program's own separator counts. E.g. with ',' as the separator, '12,5' with
        // ',5' selected leaves '12', so a typed point is accepted and becomes ','.
        if (rest.contains(m_services.decimalSeparator)) {
            m_services.cue(m_refusedSeparatorCue);
            return true;
        }
        // insert replaces any selected text, just as typing would.
        m_box->insert(QString(m_services.decimalSeparator));
        return true;
    }
    if (c == QLatin1Char('-') && m_allowMinus) {
        const int at = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
        QString rest = m_box->text();
        if (m_box->hasSelectedText())
            rest.remove(m_box->selectionStart(), m_box->selectedText().size());
        // A minus passes only at the start and only when none remains once the selection is
        // replaced: on '5' with the caret at 0 it gives '-5', while a second minus falls through
        // to the refusal.
        if (at == 0 && !rest.contains(QLatin1Char('-')))
            return false;
    }
    return true; // any other character is refused
}
