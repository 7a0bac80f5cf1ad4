#pragma once

#include "BleedingRisk.h"
#include "CalcWindowServices.h"

#include <QDialog>

class QRadioButton;

/// The bleeding-risk window `rischio`: the doctor states the patient's bleeding
/// condition, which sets the vitamin-K advice. Low risk is chosen at first; closing the
/// window by its close box or Esc goes on with the choice shown, like "Procedi", so a
/// very high INR never loses its advice.
class RischioWindow : public QDialog {
    Q_OBJECT
public:
    RischioWindow(const QString &explanation, const CalcWindowServices &services, QWidget *parent = nullptr);

    /// The choice shown (the answer once the window has closed).
    BleedingRisk choice() const;

protected:
    void done(int result) override;

private:
    const CalcWindowServices &m_services;
    QRadioButton *m_options[3] = {};
};
