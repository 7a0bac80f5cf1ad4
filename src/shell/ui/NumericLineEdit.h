#pragma once

#include <QLineEdit>

class CuePlayer;

/// An input box for a decimal number as the doctor types it: digits, Backspace, Tab and
/// one decimal separator. A typed "." or "," becomes the user's separator; a second
/// separator is refused with a cue; any other character is dropped without a sound;
/// Tab plays cue 1. Pasted text is kept only when it is a number.
class NumericLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericLineEdit(QWidget *parent = nullptr);

    void setDecimalSeparator(QChar separator);
    QChar decimalSeparator() const { return m_separator; }
    /// The player of the cues and the cue of a refused second separator.
    void setCues(CuePlayer *cues, int refusedCue = 2);
    /// Yellow while the box has the focus, white otherwise.
    void setHighlightOnFocus(bool on) { m_highlight = on; }
    /// At most this many characters typed (0: no limit); a longer text set by the
    /// program stays whole, unlike QLineEdit's maximum length.
    void setTypedLimit(int characters) { m_typedLimit = characters; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void play(int cue);

    QChar m_separator = QLatin1Char(',');
    CuePlayer *m_cues = nullptr;
    int m_refusedCue = 2;
    bool m_highlight = false;
    int m_typedLimit = 0;
};

/// Paints a box yellow while it has the focus (the search and input boxes).
void setFocusHighlight(QWidget *box, bool focused);
