#include "NumericLineEdit.h"

#include "CuePlayer.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Guards what reaches the box other than by typing (paste, drop): digits and at most
// one separator, turned into the user's one.
class DecimalValidator : public QValidator {
public:
    DecimalValidator(const NumericLineEdit *box) : QValidator(const_cast<NumericLineEdit *>(box)), m_box(box)
    {
    }

    State validate(QString &input, int &) const override
    {
        int separators = 0;
        for (QChar &c : input) {
            if (isSeparator(c)) {
                c = m_box->decimalSeparator();
                ++separators;
            } else if (!c.isDigit()) {
                return Invalid;
            }
        }
        return separators <= 1 ? Acceptable : Invalid;
    }

private:
    const NumericLineEdit *m_box;
};

} // namespace

void setFocusHighlight(QWidget *box, bool focused)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, focused ? QColor(Qt::yellow) : QColor(Qt::white));
    box->setPalette(p);
}

NumericLineEdit::NumericLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new DecimalValidator(this));
}

void NumericLineEdit::setDecimalSeparator(QChar separator)
{
    m_separator = separator;
}

void NumericLineEdit::setCues(CuePlayer *cues, int refusedCue)
{
    m_cues = cues;
    m_refusedCue = refusedCue;
}

void NumericLineEdit::play(int cue)
{
    if (m_cues)
        m_cues->play(cue);
}

bool NumericLineEdit::event(QEvent *event)
{
    // Tab never reaches keyPressEvent: the focus chain takes it first.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        play(1);
    return QLineEdit::event(event);
}

void NumericLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Keys without a printable character (Backspace, Delete, arrows, Enter, shortcuts)
    // keep their usual meaning.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    if (m_typedLimit > 0 && text().size() - selectedText().size() >= m_typedLimit) {
        event->accept();
        return;
    }
    if (c.isDigit() && c.unicode() < 128) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!isSeparator(c))
        return; // dropped without a sound
    // What stays of the text once the typed character replaces the selection.
    QString remaining = text();
    if (hasSelectedText())
        remaining.remove(selectionStart(), selectedText().size());
    if (remaining.contains(QLatin1Char('.')) || remaining.contains(QLatin1Char(','))) {
        play(m_refusedCue);
        return;
    }
    insert(QString(m_separator));
}

void NumericLineEdit::focusInEvent(QFocusEvent *event)
{
    if (m_highlight)
        setFocusHighlight(this, true);
    QLineEdit::focusInEvent(event);
}

void NumericLineEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_highlight)
        setFocusHighlight(this, false);
    QLineEdit::focusOutEvent(event);
}
