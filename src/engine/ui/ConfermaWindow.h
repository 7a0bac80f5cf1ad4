#pragma once

#include "CalcDialogs.h"
#include "CalcWindowServices.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The confirmation window `conferma`: the computed variation, its explanation, and the
/// doctor's choice (accept, own variation, keep the dose, refuse, manual distribution).
/// Closing it any other way refuses the calculation.
class ConfermaWindow : public QDialog {
    Q_OBJECT
public:
    ConfermaWindow(const ConfirmationRequest &request, const CalcWindowServices &services,
                   QWidget *parent = nullptr);

    /// The doctor's answer; a refusal until a button closes the window.
    ConfirmationAnswer answer() const { return m_answer; }

    /// One press of the down (`up` false) or up arrow.
    void pressArrow(bool up);
    /// "ripristina dimensioni": the designed size, centred on the screen.
    void restoreSize();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void finish(ConfirmationAnswer::Choice choice);
    void variationEdited(const QString &text);
    QString format(float value, const char *pattern) const;

    ConfirmationRequest m_request;
    const CalcWindowServices &m_services;
    ConfirmationAnswer m_answer;
    float m_edited = 0; ///< the variation in the box
    bool m_shown = false;

    QLabel *m_newDose = nullptr;
    QLineEdit *m_variation = nullptr;
    QCheckBox *m_minimise = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_useEdited = nullptr;
};
