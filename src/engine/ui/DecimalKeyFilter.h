#pragma once

#include <QObject>
#include <functional>

struct CalcWindowServices;
class QLineEdit;

/// The keys of the windows' number boxes: digits and one decimal separator (a typed
/// point or comma becomes the program's separator; a second one is refused with a
/// cue), Backspace and the editing keys pass, Tab plays cue 1, any other character is
/// refused. Enter runs `onEnter`.
class DecimalKeyFilter : public QObject {
    Q_OBJECT
public:
    DecimalKeyFilter(QLineEdit *box, const CalcWindowServices &services, int refusedSeparatorCue,
                     std::function<void()> onEnter);

    /// Also accept a minus sign at the start of the box (a reduction typed by hand).
    void setAllowMinus(bool allow) { m_allowMinus = allow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    const CalcWindowServices &m_services;
    int m_refusedSeparatorCue;
    std::function<void()> m_onEnter;
    bool m_allowMinus = false;
};
