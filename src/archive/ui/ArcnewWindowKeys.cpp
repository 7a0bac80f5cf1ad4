#include "ArcnewWindow.h"
#include "ArcnewWindowParts.h"
#include "HelpDocuments.h"
#include "HelpOpening.h"

#include "ArchiveDb.h"
#include "ArcnewNotes.h"
#include "Clock.h"
#include "CuePlayer.h"
#include "FailureReport.h"
#include "NumberFormat.h"
#include "PatientRecordStore.h"
#include "PlacementSaver.h"
#include "Prompter.h"
#include "WindowActions.h"
#include "WindowPlacement.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

// The patient window: the keys of its boxes and the focus.

using namespace arcnew;

// ---------------------------------------------------------------------------------------
// Keys and focus

bool ArcnewWindow::separatorKey(QLineEdit *box)
{
    // the text that stays once a selection is replaced
    QString rest = box->text();
    if (box->hasSelectedText())
        rest.remove(box->selectionStart(), box->selectedText().size());
    if (rest.contains(QLatin1Char(',')) || rest.contains(QLatin1Char('.'))) {
        m_cues.play(2);
        return true;
    }
    box->insert(QString(m_separator));
    return true;
}

bool ArcnewWindow::rangeKey(QLineEdit *box, QKeyEvent *key)
{
    const QString text = key->text();
    if (text == QLatin1String(".") || text == QLatin1String(","))
        return separatorKey(box);
    return false; // any other character is the box's own
}

bool ArcnewWindow::measureKey(QLineEdit *box, QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // copy, paste, undo: the validator keeps pasted text to numbers
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Backspace, Delete, arrows, Tab
    if (text == QLatin1String(".") || text == QLatin1String(","))
        return separatorKey(box);
    const QChar c = text.at(0);
    return !(c.isDigit() && c.unicode() < 128); // other characters are dropped
}

bool ArcnewWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool isOwnBox = box && box != m_indication->lineEdit();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key) && key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
        if (box == m_range[0] || box == m_range[1] || box == m_range[2])
            return rangeKey(box, key);
        if (box == m_measure[0] || box == m_measure[1])
            return measureKey(box, key);
        break;
    }
    case QEvent::FocusIn:
        if (isOwnBox) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, Qt::yellow);
            box->setPalette(p);
            // Let the box take the focus first: it selects its text on Tab, and the caret
            // belongs at the end. Coming back to the window leaves the box as it was
            // (a record opens with the surname selected).
            static_cast<QObject *>(box)->event(event);
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (box == m_selectOnFocus) {
                box->selectAll(); // the dialog's own focus when it shows comes as a Tab
                m_selectOnFocus = nullptr;
            } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                box->deselect();
                box->end(false);
            }
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (isOwnBox) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, Qt::white);
            box->setPalette(p);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
