#pragma once

#include "CalcWindowServices.h"
#include "DoseEntry.h"
#include "DrugKind.h"

#include <QDialog>
#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

/// The weekly dose entry windows `dose_w` (warfarin, tablets of 5 mg) and `dose_a`
/// (acenocoumarol, mg): the dose of each day of the week, and the weekly total it
/// makes. "OK" gives the total; "Cancel", Esc and the close box give nothing, so the
/// main window keeps the dose it had.
class DoseEntryWindow : public QDialog {
    Q_OBJECT
public:
    DoseEntryWindow(DrugKind drug, bool no_quarters, const CalcWindowServices &services,
                    QWidget *parent = nullptr);

    /// The weekly dose (mg/week) the window closed with; nothing when it was cancelled
    /// or the total was 0.
    std::optional<float> result() const { return m_result; }
    /// The total shown in the window.
    float shownDose() const;

    /// Selects `row` (0 to 12) for day `day` (0 Sunday ... 6 Saturday).
    void selectRow(int day, int row);
    /// "<<" of a row: that row for every day.
    void selectRowForAll(int row);
    /// Recomputes the total from the days.
    void calcola_dose();
    /// "OK": the total in the box, unless it is above what the program handles.
    void ok();
    void restoreSize();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    DoseEntry::Average average() const;
    std::array<int, 7> rows() const;
    void acceptWithoutLimit();

    DrugKind m_drug;
    bool m_noQuarters;
    const CalcWindowServices &m_services;
    std::array<QButtonGroup *, 7> m_days{};
    QCheckBox *m_twoDays = nullptr;
    QCheckBox *m_threeDays = nullptr;
    QLineEdit *m_total = nullptr;
    std::optional<float> m_result;
};
