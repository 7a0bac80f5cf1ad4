#pragma once

#include "CalcWindowServices.h"
#include "NextControl.h"

#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

/// The next-control window `controllo`: the proposed control day, moved off a weekend
/// where the rules say so, and the 60 days after today to choose from. "fatto" gives the
/// chosen day; "annulla", Esc and the close box cancel the calculation.
class ControlloWindow : public QDialog {
    Q_OBJECT
public:
    ControlloWindow(const NextControlInputs &inputs, const NextControlProposal &proposal,
                    const CalcWindowServices &services, QWidget *parent = nullptr);

    /// The chosen day after "fatto"; nothing when the window was closed otherwise.
    std::optional<QDate> chosen() const { return m_result; }
    /// The day currently chosen in the window.
    QDate currentChoice() const { return m_choice; }

    /// "reset": the proposal again.
    void calcola_nuova_data();
    /// A click on line `row` (0 = the first day after today).
    void chooseLine(int row);
    void restoreSize();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showProposal(const NextControlProposal &proposal);
    void fatto();

    NextControlInputs m_inputs;
    const CalcWindowServices &m_services;
    QList<CalendarLine> m_lines;
    QDate m_choice;
    std::optional<QDate> m_result;

    QListWidget *m_list = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_chosenLabel = nullptr;
    QPushButton *m_done = nullptr;
};
